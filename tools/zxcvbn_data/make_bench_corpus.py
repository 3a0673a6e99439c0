#!/usr/bin/env python3
"""Writes the strength-estimator benchmark corpus (bench/data/zxcvbn_*.txt).

Passwords are composed, with a fixed seed, from the shipped word lists and the usual
password patterns: common passwords, words with digits, years and symbols, capitals,
l33t spellings, dates, keyboard walks, sequences, repeats, passphrases and random
strings. One password per line, UTF-8.

Usage: tools/zxcvbn_data/make_bench_corpus.py
"""
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "src" / "zxcvbn" / "data"
OUT = ROOT / "bench" / "data"
PRINTABLE = [chr(c) for c in range(0x20, 0x7F)]
ROWS = ["`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'", "zxcvbnm,./", "1qaz2wsx3edc4rfv", "7894561230",
        "azertyuiop", "qsdfghjklm", "wxcvbn"]
L33T = {"a": "4@", "e": "3", "i": "1!", "l": "1", "o": "0", "s": "$5", "t": "7+", "g": "9", "b": "8"}


def words(name, limit):
    return [w for w in (DATA / f"{name}.txt").read_text(encoding="utf-8").split("\n") if w][:limit]


def main():
    rnd = random.Random(20261214)
    common = words("passwords", 5000)
    english = words("english_wikipedia", 10000)
    french = words("french_passwords_top20000", 5000)
    names = words("female_names", 2000) + words("male_names", 900) + words("surnames", 3000)
    film = words("us_tv_and_film", 5000)
    vocabulary = english + french + names + film

    def word():
        return rnd.choice(vocabulary)

    def capitalise(w):
        return w[:1].upper() + w[1:]

    def l33t(w):
        return "".join(rnd.choice(L33T[c]) if c in L33T and rnd.random() < 0.6 else c for c in w)

    def date():
        d, m, y = rnd.randint(1, 31), rnd.randint(1, 12), rnd.randint(1940, 2030)
        sep = rnd.choice(["", "", "/", "-", ".", "_"])
        y = str(y) if rnd.random() < 0.7 else f"{y % 100:02d}"
        parts = [f"{d:02d}", f"{m:02d}", y] if rnd.random() < 0.5 else [y, f"{m:02d}", f"{d:02d}"]
        return sep.join(parts)

    def walk():
        row = rnd.choice(ROWS)
        start = rnd.randrange(len(row) - 3)
        return row[start:start + rnd.randint(4, min(10, len(row) - start))]

    def sequence():
        start = rnd.choice("abcdefghijklmnopqrst0123456KLMN")
        step = rnd.choice([1, 1, 1, 2, -1, 3])
        return "".join(chr(ord(start) + step * k) for k in range(rnd.randint(3, 8)))

    def random_string(n):
        return "".join(rnd.choice(PRINTABLE) for _ in range(n)).strip() or "x"

    def passphrase(n):
        return rnd.choice([" ", "-", "", "_", "."]).join(rnd.choice(english + french) for _ in range(n))

    makers = [
        (10, lambda: rnd.choice(common)),
        (10, lambda: word() + str(rnd.randint(0, 9999))),
        (8, lambda: capitalise(word()) + rnd.choice(["!", "?", "*", "#", "."]) + str(rnd.randint(0, 99))),
        (8, lambda: l33t(word()) + rnd.choice(["", "1", "!", "123"])),
        (6, lambda: word() + date()),
        (4, date),
        (6, lambda: walk() + rnd.choice(["", "!", "1", word()])),
        (4, lambda: sequence() + rnd.choice(["", word()])),
        (4, lambda: rnd.choice([word(), str(rnd.randint(0, 99))]) * rnd.randint(2, 3)),
        (8, lambda: word() + word() + rnd.choice(["", str(rnd.randint(0, 99))])),
        (6, lambda: capitalise(word()) + rnd.choice(["", " "]) + capitalise(word()) + l33t(word())),
        (8, lambda: random_string(rnd.randint(6, 16))),
        (3, lambda: random_string(rnd.randint(17, 40))),
        (6, lambda: passphrase(rnd.randint(3, 5))),
        (4, lambda: passphrase(rnd.randint(6, 10))),
        (3, lambda: "é".join([word(), word()]) + "à" + str(rnd.randint(0, 99))),
    ]
    weights = [w for w, _ in makers]
    ordinary = []
    while len(ordinary) < 4000:
        password = rnd.choices(makers, weights)[0][1]()
        if password and "\n" not in password:
            ordinary.append(password)

    joined = []
    while len(joined) < 60:
        text = ""
        while len(text) < 200:
            text += rnd.choice(english + film + french)
        joined.append(text[:200])
    random200 = ["".join(rnd.choice(PRINTABLE) for _ in range(200)) for _ in range(60)]

    OUT.mkdir(parents=True, exist_ok=True)
    for name, passwords in (("ordinary", ordinary), ("joined200", joined), ("random200", random200)):
        (OUT / f"zxcvbn_{name}.txt").write_text("".join(p + "\n" for p in passwords), encoding="utf-8")


if __name__ == "__main__":
    main()
