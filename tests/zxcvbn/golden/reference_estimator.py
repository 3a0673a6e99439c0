#!/usr/bin/env python3
"""A second, deliberately plain implementation of the strength estimator's rules.

It is written from the written rules of the estimator (matchers, estimates, covering
search, score and feedback), not from the C++ code, and is slow on purpose: every
substring of every translated password is looked up, every sequence length is kept.
It produces the golden table that tests/zxcvbn/golden_test.cpp checks the C++
estimator against:

    tests/zxcvbn/golden/reference_estimator.py > tests/zxcvbn/golden/golden_cases.inc

Passwords are chosen from the Basic Multilingual Plane so that Python's code points
are the C++ code's UTF-16 code units. Year-dependent estimates are avoided: the script
checks that every expectation is the same for every reference year of YEARS.
"""
import math
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[3]
DATA = ROOT / "src" / "zxcvbn" / "data"
YEARS = range(2024, 2036)

LIST_NAMES = ["french_passwords_top20000", "passwords", "english_wikipedia", "female_names",
              "surnames", "us_tv_and_film", "male_names"]


def ranked(words):
    return {w: k + 1 for k, w in enumerate(words)}  # a later repeat wins


def load_dictionaries():
    dicts = {}
    for name in LIST_NAMES:
        text = (DATA / f"{name}.txt").read_text(encoding="utf-8").replace("\r", "")
        dicts[name] = ranked([w for w in text.split("\n") if w])
    dicts["user_inputs"] = {}
    return dicts


DICTS = load_dictionaries()

# ---------------------------------------------------------------- keyboard graphs

KEYBOARD_DIRS = [(-1, 0), (0, -1), (1, -1), (1, 0), (0, 1), (-1, 1)]
KEYPAD_DIRS = [(-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1)]

LAYOUTS = {
    "azertyMac": (KEYBOARD_DIRS, [
        (0, ["@#", "&1", "é2", "\"3", "'4", "(5", "§6", "è7", "!8", "ç9", "à0", ")°", "-_"]),
        (1, ["aA", "zZ", "eE", "rR", "tT", "yY", "uU", "iI", "oO", "pP", "^¨", "$*"]),
        (1, ["qQ", "sS", "dD", "fF", "gG", "hH", "jJ", "kK", "lL", "mM", "ù%", "`£"]),
        (0, ["<>", "wW", "xX", "cC", "vV", "bB", "nN", ",?", ";.", ":/", "=+"])]),
    "azertyPC": (KEYBOARD_DIRS, [
        (0, ["²", "&1", "é2", "\"3", "'4", "(5", "-6", "è7", "_8", "ç9", "à0", ")°", "=+"]),
        (1, ["aA", "zZ", "eE", "rR", "tT", "yY", "uU", "iI", "oO", "pP", "^¨", "$£"]),
        (1, ["qQ", "sS", "dD", "fF", "gG", "hH", "jJ", "kK", "lL", "mM", "ù%"]),
        (0, ["<>", "wW", "xX", "cC", "vV", "bB", "nN", ",?", ";.", ":/", "!§"])]),
    "qwerty": (KEYBOARD_DIRS, [
        (0, ["`~", "1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+"]),
        (1, ["qQ", "wW", "eE", "rR", "tT", "yY", "uU", "iI", "oO", "pP", "[{", "]}", "\\|"]),
        (1, ["aA", "sS", "dD", "fF", "gG", "hH", "jJ", "kK", "lL", ";:", "'\""]),
        (1, ["zZ", "xX", "cC", "vV", "bB", "nN", "mM", ",<", ".>", "/?"])]),
    "dvorak": (KEYBOARD_DIRS, [
        (0, ["`~", "1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "[{", "]}"]),
        (1, ["'\"", ",<", ".>", "pP", "yY", "fF", "gG", "cC", "rR", "lL", "/?", "=+", "\\|"]),
        (1, ["aA", "oO", "eE", "uU", "iI", "dD", "hH", "tT", "nN", "sS", "-_"]),
        (1, [";:", "qQ", "jJ", "kK", "xX", "bB", "mM", "wW", "vV", "zZ"])]),
    "keypad": (KEYPAD_DIRS, [
        (1, ["/", "*", "-"]), (0, ["7", "8", "9", "+"]), (0, ["4", "5", "6"]),
        (0, ["1", "2", "3"]), (1, ["0", "."])]),
    "mac_keypad": (KEYPAD_DIRS, [
        (1, ["=", "/", "*"]), (0, ["7", "8", "9", "-"]), (0, ["4", "5", "6", "+"]),
        (0, ["1", "2", "3"]), (1, ["0", "."])]),
}


def build_graph(dirs, rows):
    keys = {}
    for y, (column, tokens) in enumerate(rows):
        for k, token in enumerate(tokens):
            keys[(column + k, y)] = token
    graph = {}
    for (x, y), token in keys.items():
        neighbours = [keys.get((x + dx, y + dy)) for dx, dy in dirs]
        for c in token:
            graph[c] = neighbours
    return graph


GRAPHS = {name: build_graph(*LAYOUTS[name]) for name in
          ["azertyMac", "azertyPC", "qwerty", "dvorak", "keypad", "mac_keypad"]}
GRAPHS["azertyMac"]["@"] = ["&1", None, None, None, None, None]
GRAPHS["azertyMac"]["#"] = ["&1", None, None, None, None, None]
GRAPHS["azertyPC"]["²"] = ["&1", None, None, None, None, None]
for _name in ("azertyMac", "azertyPC"):
    GRAPHS[_name]["/"] = [".;"] + GRAPHS[_name][":"][1:]


def degree(graph):
    return sum(1 for v in graph.values() for n in v if n) / len(graph)


KEYBOARD_S, KEYBOARD_D = len(GRAPHS["qwerty"]), degree(GRAPHS["qwerty"])
KEYPAD_S, KEYPAD_D = len(GRAPHS["keypad"]), degree(GRAPHS["keypad"])
assert (KEYBOARD_S, KEYPAD_S) == (94, 15) and KEYBOARD_D == 432 / 94 and KEYPAD_D == 76 / 15

# ---------------------------------------------------------------- matching

L33T = [("a", "4@"), ("b", "8"), ("c", "({[<"), ("e", "3"), ("g", "69"), ("i", "1!|"),
        ("l", "1|7"), ("o", "0"), ("s", "$5"), ("t", "+7"), ("x", "%"), ("z", "2")]
SHIFTED = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ\"~!@#$%^&*()_+{}|:<>?")
DOT = r"[^\n\r\u2028\u2029]"  # "." of the expressions: no line terminator
REFERENCE_YEAR = 2026


def sort_matches(ms):
    return sorted(ms, key=lambda m: (m["i"], m["j"]))


def dictionary_match(pw, dicts=None):
    dicts = DICTS if dicts is None else dicts
    lower = pw.lower()
    assert len(lower) == len(pw)
    out = []
    for name, d in dicts.items():
        for i in range(len(pw)):
            for j in range(i, len(pw)):
                word = lower[i:j + 1]
                if word in d:
                    out.append(dict(pattern="dictionary", i=i, j=j, token=pw[i:j + 1], matched_word=word,
                                    rank=d[word], dictionary_name=name, reversed=False, l33t=False))
    return sort_matches(out)


def reverse_dictionary_match(pw):
    n = len(pw)
    out = dictionary_match(pw[::-1])
    for m in out:
        m["token"] = m["token"][::-1]
        m["reversed"] = True
        m["i"], m["j"] = n - 1 - m["j"], n - 1 - m["i"]
    return sort_matches(out)


def relevant_l33t_subtable(pw):
    table = []
    for letter, subs in L33T:
        present = [c for c in subs if c in pw]
        if present:
            table.append((letter, present))
    return table


def enumerate_l33t_subs(table):
    held = [[]]
    for letter, subs in table:
        new = []
        for c in subs:
            for lst in held:
                at = next((k for k, (s, _) in enumerate(lst) if s == c), None)
                if at is None:
                    new.append(lst + [(c, letter)])
                else:
                    new.append(list(lst))
                    new.append(lst[:at] + lst[at + 1:] + [(c, letter)])
        held = []
        for lst in new:
            if lst not in held:
                held.append(lst)
    return held


def l33t_match(pw):
    out = []
    for sub in enumerate_l33t_subs(relevant_l33t_subtable(pw)):
        if not sub:
            break
        mapping = dict(sub)
        translated = "".join(mapping.get(c, c) for c in pw)
        for m in dictionary_match(translated):
            token = pw[m["i"]:m["j"] + 1]
            if token.lower() == m["matched_word"]:
                continue
            used = [(c, l) for c, l in sub if c in token]
            m.update(token=token, l33t=True, sub=used, sub_display=", ".join(f"{c} -> {l}" for c, l in used))
            out.append(m)
    return sort_matches([m for m in out if len(m["token"]) > 1])


def spatial_match(pw):
    out = []
    for name, graph in GRAPHS.items():
        i = 0
        while i < len(pw) - 1:
            j = i + 1
            last_direction = None
            turns = 0
            shifted = 1 if name in ("qwerty", "dvorak") and pw[i] in SHIFTED else 0
            while True:
                adjacents = graph.get(pw[j - 1], [])
                found = False
                if j < len(pw):
                    for direction, adj in enumerate(adjacents):
                        if adj is None or pw[j] not in adj:
                            continue
                        found = True
                        if adj.index(pw[j]) == 1:
                            shifted += 1
                        if last_direction != direction:
                            turns += 1
                            last_direction = direction
                        break
                if found:
                    j += 1
                    continue
                if j - i > 2:
                    out.append(dict(pattern="spatial", i=i, j=j - 1, token=pw[i:j], graph=name, turns=turns,
                                    shifted_count=shifted))
                i = j
                break
    return sort_matches(out)


GREEDY = re.compile(f"({DOT}+)\\1+")
LAZY = re.compile(f"({DOT}+?)\\1+")
ANCHORED_LAZY = re.compile(f"^({DOT}+?)\\1+$")


def repeat_match(pw):
    out = []
    last = 0
    while last < len(pw):
        greedy = GREEDY.search(pw, last)
        lazy = LAZY.search(pw, last)
        if not greedy:
            break
        if len(greedy.group(0)) > len(lazy.group(0)):
            match = greedy
            base = ANCHORED_LAZY.match(greedy.group(0)).group(1)
        else:
            match = lazy
            base = lazy.group(1)
        i, j = match.start(), match.start() + len(match.group(0)) - 1
        analysis = most_guessable_match_sequence(base, omnimatch(base))
        out.append(dict(pattern="repeat", i=i, j=j, token=match.group(0), base_token=base,
                        base_guesses=analysis["guesses"], base_matches=analysis["sequence"],
                        repeat_count=round(len(match.group(0)) / len(base))))
        last = j + 1
    return out


def sequence_match(pw):
    if len(pw) == 1:
        return []
    out = []

    def update(i, j, step):
        if (j - i > 1 or abs(step) == 1) and 1 <= abs(step) <= 5:
            token = pw[i:j + 1]
            if re.fullmatch("[a-z]+", token):
                name, space = "lower", 26
            elif re.fullmatch("[A-Z]+", token):
                name, space = "upper", 26
            elif re.fullmatch("[0-9]+", token):
                name, space = "digits", 10
            else:
                name, space = "unicode", 26
            out.append(dict(pattern="sequence", i=i, j=j, token=token, sequence_name=name,
                            sequence_space=space, ascending=step > 0))

    i = 0
    last = None
    for k in range(1, len(pw)):
        step = ord(pw[k]) - ord(pw[k - 1])
        if last is None:
            last = step
        if step == last:
            continue
        update(i, k - 1, last)
        i = k - 1
        last = step
    if len(pw) > 1:
        update(i, len(pw) - 1, last)
    return out


RECENT_YEAR = re.compile("19[0-9][0-9]|200[0-9]|201[0-9]")


def regex_match(pw):
    return sort_matches([dict(pattern="regex", i=m.start(), j=m.end() - 1, token=m.group(0),
                              regex_name="recent_year") for m in RECENT_YEAR.finditer(pw)])


SPLITS = {4: [(1, 2), (2, 3)], 5: [(1, 3), (2, 3)], 6: [(1, 2), (2, 4), (4, 5)],
          7: [(1, 3), (2, 3), (4, 5), (4, 6)], 8: [(2, 4), (4, 6)]}
WITH_SEPARATOR = re.compile(r"^([0-9]{1,4})([ \t\n\r\f\v/\\_.-])([0-9]{1,2})\2([0-9]{1,4})$")


def map_ints_to_dm(x, y):
    if 1 <= x <= 31 and 1 <= y <= 12:
        return x, y
    if 1 <= y <= 31 and 1 <= x <= 12:
        return y, x
    return None


def map_ints_to_dmy(a, b, c):
    if b > 31 or b < 1:
        return None
    if any(100 <= v <= 999 or v > 2050 for v in (a, b, c)):
        return None
    over31 = sum(v > 31 for v in (a, b, c))
    over12 = sum(v > 12 for v in (a, b, c))
    under1 = sum(v < 1 for v in (a, b, c))
    if over31 >= 2 or over12 == 3 or under1 >= 2:
        return None
    for year, rest in ((c, (a, b)), (a, (b, c))):
        if 1000 <= year <= 2050:
            dm = map_ints_to_dm(*rest)
            return (year, dm[1], dm[0]) if dm else None
    dm = map_ints_to_dm(a, b)
    if dm:
        return (c + 1900 if c > 50 else c + 2000), dm[1], dm[0]
    return None


def date_match(pw):
    out = []
    n = len(pw)
    for i in range(0, n - 3):
        for j in range(i + 3, min(i + 8, n)):
            token = pw[i:j + 1]
            if not re.fullmatch("[0-9]{4,8}", token):
                continue
            candidates = []
            for k, l in SPLITS[len(token)]:
                dmy = map_ints_to_dmy(int(token[:k]), int(token[k:l]), int(token[l:]))
                if dmy:
                    candidates.append(dmy)
            if not candidates:
                continue
            best = candidates[0]
            for cand in candidates[1:]:
                if abs(cand[0] - REFERENCE_YEAR) < abs(best[0] - REFERENCE_YEAR):
                    best = cand
            out.append(dict(pattern="date", i=i, j=j, token=token, separator="", year=best[0], month=best[1],
                            day=best[2]))
    for i in range(0, n - 5):
        for j in range(i + 5, min(i + 10, n)):
            token = pw[i:j + 1]
            rx = WITH_SEPARATOR.match(token)
            if not rx:
                continue
            dmy = map_ints_to_dmy(int(rx.group(1)), int(rx.group(3)), int(rx.group(4)))
            if dmy:
                out.append(dict(pattern="date", i=i, j=j, token=token, separator=rx.group(2), year=dmy[0],
                                month=dmy[1], day=dmy[2]))
    kept = [m for m in out if not any(o is not m and o["i"] <= m["i"] and o["j"] >= m["j"] for o in out)]
    return sort_matches(kept)


def omnimatch(pw):
    return sort_matches(dictionary_match(pw) + reverse_dictionary_match(pw) + l33t_match(pw) + spatial_match(pw)
                        + repeat_match(pw) + sequence_match(pw) + regex_match(pw) + date_match(pw))

# ---------------------------------------------------------------- estimates


def nck(n, k):
    if k > n:
        return 0.0
    if k == 0:
        return 1.0
    r = 1.0
    for d in range(1, k + 1):
        r *= n
        n -= 1
        r /= d
    return r


def js_round(x):
    return math.floor(x + 0.5)


def uppercase_variations(token):
    if re.fullmatch("[^A-Z]+", token) or token == token.lower():
        return 1
    if re.fullmatch("[A-Z][^A-Z]+", token) or re.fullmatch("[^A-Z]+[A-Z]", token) \
            or re.fullmatch("[^a-z]+", token):
        return 2
    u = sum(1 for c in token if "A" <= c <= "Z")
    lc = sum(1 for c in token if "a" <= c <= "z")
    return sum(nck(u + lc, i) for i in range(1, min(u, lc) + 1))


def l33t_variations(m):
    if not m["l33t"]:
        return 1
    v = 1
    lower = m["token"].lower()
    for c, letter in m["sub"]:
        s = lower.count(c)
        u = lower.count(letter)
        if s == 0 or u == 0:
            v *= 2
        else:
            v *= sum(js_round(nck(s + u, i)) for i in range(1, min(s, u) + 1))
    return v


def spatial_guesses(m):
    if m["graph"] in ("qwerty", "dvorak"):
        s, d = KEYBOARD_S, KEYBOARD_D
    else:
        s, d = KEYPAD_S, KEYPAD_D
    length, t = len(m["token"]), m["turns"]
    g = 0.0
    for i in range(2, length + 1):
        for j in range(1, min(t, i - 1) + 1):
            g += nck(i - 1, j - 1) * s * math.pow(d, j)
    if m["shifted_count"]:
        shifted = m["shifted_count"]
        unshifted = length - shifted
        if unshifted == 0:
            g *= 2
        else:
            g *= sum(js_round(nck(shifted + unshifted, i)) for i in range(1, min(shifted, unshifted) + 1))
    return g


def pow10(n):
    return math.inf if n > 308 else math.pow(10, n)


def estimate_guesses(m, pw):
    if "guesses" in m:
        return m["guesses"]
    length = len(m["token"])
    minimum = 1 if length == len(pw) else (10 if length == 1 else 50)
    p = m["pattern"]
    if p == "bruteforce":
        g = max(pow10(length), 11 if length == 1 else 51)
    elif p == "dictionary":
        m["base_guesses"] = m["rank"]
        m["uppercase_variations"] = js_round(uppercase_variations(m["token"]))
        m["l33t_variations"] = l33t_variations(m)
        g = m["rank"] * m["uppercase_variations"] * m["l33t_variations"] * (2 if m["reversed"] else 1)
    elif p == "spatial":
        g = spatial_guesses(m)
    elif p == "repeat":
        g = m["base_guesses"] * m["repeat_count"]
    elif p == "sequence":
        base = 4 if m["token"][0] in "aAzZ019" else (10 if "0" <= m["token"][0] <= "9" else 26)
        g = base * (1 if m["ascending"] else 2) * length
    elif p == "regex":
        g = max(abs(int(m["token"]) - REFERENCE_YEAR), 20)
    elif p == "date":
        g = max(abs(m["year"] - REFERENCE_YEAR), 20) * 365 * (4 if m["separator"] else 1)
    g = float(max(g, minimum))
    m["guesses"] = g
    m["guesses_log10"] = math.log(g) / math.log(10)
    return g


def factorial(l):
    f = 1.0
    for k in range(2, l + 1):
        f *= k
    return f


def most_guessable_match_sequence(pw, matches):
    n = len(pw)
    by_end = [sorted([m for m in matches if m["j"] == k], key=lambda m: m["i"]) for k in range(n)]
    M = [dict() for _ in range(n)]
    PI = [dict() for _ in range(n)]
    G = [dict() for _ in range(n)]

    def update(m, l):
        k = m["j"]
        pi = estimate_guesses(m, pw)
        if l > 1:
            pi *= PI[m["i"] - 1][l - 1]
        g = factorial(l) * pi + math.pow(10000.0, l - 1)
        for other, og in G[k].items():
            if other <= l and og <= g:
                return
        G[k][l], M[k][l], PI[k][l] = g, m, pi

    def bruteforce(i, j):
        return dict(pattern="bruteforce", i=i, j=j, token=pw[i:j + 1])

    for k in range(n):
        for m in by_end[k]:
            if m["i"] == 0:
                update(m, 1)
            else:
                for l in list(M[m["i"] - 1]):
                    update(m, l + 1)
        update(bruteforce(0, k), 1)
        for i in range(1, k + 1):
            bm = bruteforce(i, k)
            for l, last in list(M[i - 1].items()):
                if last["pattern"] != "bruteforce":
                    update(bm, l + 1)
    sequence = []
    if n:
        k = n - 1
        best = None
        for l, g in G[k].items():
            if best is None or g < G[k][best]:
                best = l
        l = best
        while k >= 0:
            m = M[k][l]
            sequence.insert(0, m)
            k = m["i"] - 1
            l -= 1
    g = G[n - 1][len(sequence)] if n else 1.0
    guesses = 9223372036854775807 if g >= 2.0 ** 63 else js_round(g)
    return dict(g=g, guesses=guesses, guesses_log10=math.log(g) / math.log(10), sequence=sequence)

# ---------------------------------------------------------------- score and feedback


def score_of(guesses):
    for score, bound in enumerate((1e3 + 5, 1e6 + 5, 1e8 + 5, 1e10 + 5)):
        if guesses < bound:
            return score
    return 4


# Feedback texts by their number (1 to 15).
def default_feedback(require_special):
    return 0, [1] if require_special else [1, 2]


def dictionary_feedback(m, sole):
    warning = 0
    name = m["dictionary_name"]
    if name == "passwords":
        if sole and not m["l33t"] and not m["reversed"]:
            warning = 9
        elif m["guesses_log10"] <= 4:
            warning = 10
    elif name == "english_wikipedia":
        if sole:
            warning = 11
    elif name in ("surnames", "male_names", "female_names"):
        warning = 12
    suggestions = []
    token = m["token"]
    if re.fullmatch("[A-Z][^A-Z]+", token) or (re.fullmatch("[^a-z]+", token) and token != token.lower()):
        suggestions.append(13)
    if m["reversed"] and len(token) >= 4:
        suggestions.append(14)
    if m["l33t"]:
        suggestions.append(15)
    return warning, suggestions


def get_feedback(score, sequence, require_special):
    if not sequence:
        return default_feedback(require_special)
    if score > 2:
        return 0, []
    longest = sequence[0]
    for m in sequence[1:]:
        if len(m["token"]) > len(longest["token"]):
            longest = m
    p = longest["pattern"]
    if p == "dictionary":
        warning, suggestions = dictionary_feedback(longest, len(sequence) == 1)
    elif p == "spatial":
        warning, suggestions = 4, [5]
    elif p == "repeat":
        warning, suggestions = 6, []
    elif p == "sequence":
        warning, suggestions = 7, []
    elif p in ("regex", "date") and longest.get("regex_name", "recent_year") == "recent_year":
        warning, suggestions = 0, [8]
    else:
        warning, suggestions = default_feedback(require_special)
    return warning, [3] + suggestions


def evaluate(pw, user_inputs=(), require_special=False):
    DICTS["user_inputs"] = ranked([u.lower() for u in user_inputs])
    result = most_guessable_match_sequence(pw, omnimatch(pw))
    score = score_of(float(result["guesses"]))
    result["score"] = score
    result["feedback"] = get_feedback(score, result["sequence"], require_special)
    return result

# ---------------------------------------------------------------- the table


def g17(x):
    return "%.17g" % x


def describe(m):
    """One match as the C++ test writes it."""
    p = m["pattern"]
    head = f"{p} {m['i']}-{m['j']} g={g17(m['guesses'])}"
    if p == "dictionary":
        extra = f" {m['dictionary_name']}:{m['matched_word']} r={m['rank']}"
        if m["reversed"]:
            extra += " reversed"
        if m["l33t"]:
            extra += f" l33t[{m['sub_display']}]"
        return head + extra
    if p == "spatial":
        return head + f" {m['graph']} t={m['turns']} s={m['shifted_count']}"
    if p == "repeat":
        inner = " + ".join(describe(b) for b in m["base_matches"])
        return head + f" base={m['base_token']} x{m['repeat_count']} ({inner})"
    if p == "sequence":
        return head + f" {m['sequence_name']} {'up' if m['ascending'] else 'down'}"
    if p == "regex":
        return head + f" {m['regex_name']}"
    if p == "date":
        return head + f" {m['year']}-{m['month']}-{m['day']} sep='{m['separator']}'"
    return head


def cpp_string(s):
    out = []
    for c in s:
        if c in "\\\"":
            out.append("\\" + c)
        elif 32 <= ord(c) < 127:
            out.append(c)
        else:
            out.append(c)  # UTF-8 source; the test reads it with QString::fromUtf8
    return '"' + "".join(out) + '"'


# (password, user inputs, special characters required, what the case is about)
CASES = [
    ("", [], False, "empty password: default feedback"),
    ("", [], True, "empty password, special characters required"),
    ("password", [], False, "very common password"),
    ("Password", [], False, "capitalised first letter doubles the rank"),
    ("PASSWORD", [], False, "all capitals: capitalisation hint"),
    ("123456", [], False, "an all-digit word gets no capitalisation hint"),
    ("kelvaro", ["Kelvaro", "Dupont"], False, "user inputs in lower case"),
    ("dUpOnt", ["Kelvaro", "Dupont"], False, "mixed case: sum of binomials"),
    ("soleil", [], False, "French list, no warning"),
    ("battery", [], False, "English word by itself"),
    ("batteryhorse", [], False, "English word within more: no warning"),
    ("Smith", [], False, "surname"),
    ("jennifer", [], False, "female name (also a common password)"),
    ("goodnight", [], False, "TV and film"),
    ("beetlejuice", [], False, "common passwords within more"),
    ("drowssap", [], False, "reversed password"),
    ("xqzgnihtemos", [], False, "reversed word of more than four characters"),
    ("lleh", [], False, "reversed word of four characters"),
    ("ehtyas", [], False, "reversed words of three characters: no hint"),
    ("p4$$w0rd", [], False, "l33t: three substitutions"),
    ("!", [], False, "a single substituted character is no l33t word (\"i\" is a word)"),
    ("4pple4", [], False, "l33t: a substitute without its letter"),
    ("b4nana", [], False, "l33t: substitute and letter counted together"),
    ("$7!11", [], False, "l33t: substitutions in the order of the first map that finds the word"),
    ("|1tt|e", [], False, "l33t: one letter for each of two ambiguous characters"),
    ("qwedcvfr", [], False, "keyboard walk with four turns"),
    ("%^&*(", [], False, "shifted keys"),
    ("!@#$rewq", [], False, "all keys of a walk shifted"),
    ("ZXCvfr", [], False, "AZERTY walks do not count a shifted first key"),
    ("zxcvbnm,./8", [], False, "walk within more still warns of the walk"),
    ("sdfg", [], False, "AZERTY walk with keypad statistics"),
    ("14789", [], False, "keypad walk"),
    ("aoeuidhtns", [], False, "Dvorak walk"),
    ("§", [], False, "one unmatched character"),
    ("§§", [], False, "repeat of one character"),
    ("xyzxyz", [], False, "repeat of a block"),
    ("aabaab", [], False, "greedy repeat, shortest period"),
    ("jklmno", [], False, "ascending sequence"),
    ("zyxwvu", [], False, "descending sequence from z"),
    ("98765", [], False, "descending digits from 9"),
    ("KLMNOP", [], False, "upper-case sequence"),
    ("afkpu", [], False, "step 5 is a sequence"),
    ("agmsy", [], False, "step 6 is none"),
    ("αβγδ", [], False, "unicode sequence"),
    ("2016", [], False, "recent year"),
    ("charger", [], False, "1004 guesses: score 0"),
    ("redman", [], False, "1005 guesses: score 1"),
    ("9991234", [], False, "equal estimates: the earlier match wins"),
    ("zzzqwezzz", [], False, "equal sequences: the earlier one wins"),
    ("2015_06_04", [], False, "date with separator"),
    ("08122016", [], False, "date without separator"),
    ("12/25/2077", [], False, "years after 2050 are no dates"),
    ("¶¤¿×þø", [], False, "bruteforce just above 10^6"),
    ("¶¤¿×þøû", [], False, "bruteforce of 10^7"),
    ("Kq§password§Wz", [], False, "three parts"),
    ("hello world", [], False, "score 3: no feedback"),
    ("correcthorsebatterystaple", [], False, "score 4"),
    ("¶¤¿×þø", [], True, "bruteforce feedback without the symbols hint"),
]


def run(year):
    global REFERENCE_YEAR
    REFERENCE_YEAR = year
    rows = []
    for pw, inputs, special, about in CASES:
        r = evaluate(pw, inputs, special)
        rows.append((pw, inputs, special, about, r["guesses"], g17(r["guesses_log10"]), r["score"],
                     [describe(m) for m in r["sequence"]], r["feedback"]))
    return rows


def main():
    rows = run(YEARS[0])
    for year in YEARS[1:]:
        if run(year) != rows:
            sys.exit(f"the table depends on the reference year ({year}); choose other passwords")
    print("// Generated by tests/zxcvbn/golden/reference_estimator.py; do not edit by hand.")
    print(f"// Valid for reference years {YEARS[0]} to {YEARS[-1]}.")
    for pw, inputs, special, about, guesses, log10, score, seq, (warning, suggestions) in rows:
        print(f"// {about}")
        print("{" + cpp_string(pw) + ", {" + ", ".join(cpp_string(u) for u in inputs) + "}, "
              + ("true" if special else "false") + f", {guesses}LL, {log10}, {score}, ")
        print("    {" + ", ".join(cpp_string(s) for s in seq) + "},")
        print(f"    {warning}, {{" + ", ".join(str(s) for s in suggestions) + "}},")


if __name__ == "__main__":
    main()
