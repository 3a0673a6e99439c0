#!/usr/bin/python3
"""Writes the seed corpus of each fuzz target (corpus/<target>/) from the golden fixtures
under tests/ and a few documents of the shapes the readers expect. Run again when a fixture
changes. Inputs found by fuzzing that add coverage are merged in beside
these (libFuzzer -merge=1 into corpus/<target>)."""
import base64
import hashlib
import json
import pathlib

import nacl.bindings  # Debian's python3-nacl, installed by scripts/install-deps
import nacl.hashlib

HERE = pathlib.Path(__file__).resolve().parent
TESTS = HERE.parent
CORPUS = HERE / "corpus"

events = [line for line in (TESTS / "business_logic/external_models/data/events_fixtures.jsonl").read_text(encoding="utf-8").splitlines() if line.strip()]
vectors = json.loads((TESTS / "business_logic/services/data/crypto_vectors.json").read_text(encoding="utf-8"))


def write(target, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for seed in seeds:
        data = seed if isinstance(seed, bytes) else seed.encode("utf-8")
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def selected(index, body):
    return bytes([index]) + body.encode("utf-8")


metadata = '{"currentDeviceIndex":2,"syncID":"sync-1","syncAuthCode":"AUTHCODE","syncKey":"S1lLRVk=","lastElementIndex":7}'
event_list = "{" + ",".join('"%d":%s' % (i + 1, e) for i, e in enumerate(events[:12])) + "}"
perso_contents = [
    '{"eventList":%s,"eventQueue":[%s],"metadata":%s}' % (event_list, events[20], metadata),
    '{"eventList":{"1":%s,"07":%s,"abc":%s},"eventQueue":[],"metadata":%s}' % (events[0], events[1], events[2], metadata),
    '{"eventList":{},"eventQueue":[],"metadata":{"currentDeviceIndex":-1,"syncID":"","syncAuthCode":"","syncKey":"","lastElementIndex":-1}}',
]

write("event_json", events + ['{"zeta":[1,2.5,{"b":null}],"alpha":"x","T":"someFutureKind"}'])
write("perso_content", perso_contents)
write("pairing_payload", perso_contents[:2] + ['{"eventList":{},"metadata":{"currentDeviceIndex":1,"syncID":null,"syncAuthCode":"a","syncKey":"k","lastElementIndex":1}}'])

k002 = [v["text"] for v in vectors["k002"]]
passwords = [v["text"] for v in vectors["password"]]


# A personal vault's file as the engine writes it, under the built-in value that an unlock
# without password tries, with the smallest Argon2 limits so that the target decrypts it.
def vault_file(content, salt_byte, nonce_byte):
    salt = bytes([salt_byte]) * 16
    nonce = bytes([nonce_byte]) * 24
    derived = nacl.bindings.crypto_pwhash_alg(64, b"9173", salt, 1, 8192, nacl.bindings.crypto_pwhash_ALG_ARGON2ID13)
    sealed = nacl.bindings.crypto_secretbox(content.encode("utf-8"), nonce, derived[:32])
    line1 = "-".join(["formatP003", "argon2id13", "1", "8192", base64.b64encode(salt).decode(), "", "",
                      base64.b64encode(nonce).decode(), base64.b64encode(sealed).decode()])
    return line1 + "\n" + k002[0]


write("vault_file", [k002[0] + "\n" + passwords[0], passwords[1] + "\n", k002[1] + "\n" + k002[2] + "\n",
                     vault_file(perso_contents[0], 1, 2), vault_file(perso_contents[2], 3, 4),
                     vault_file('{"eventList":{}}', 5, 6)])
write("cipher_k002", k002)
write("cipher_password", [v["password"] + "\n" + v["text"] for v in vectors["password"]])

vault_lists = [
    '{"nextVaultIndex":3,"persoVaultList":[{"index":1,"name":"Perso"}],"proVaultList":[{"index":2,'
    '"deviceId":"3f1c","email":"jo@corp.example","config":{"bankName":"Corp","preventUpdatePopup":false},'
    '"serverUrl":"https://pro.example","deviceMetadata":{"deviceName":"PC-1","osNameAndVersion":"Win 11",'
    '"osVersion":"Win 11","appVersion":"1.2.3","installType":"msi"}}]}',
    '{"nextVaultIndex":4.0,"persoVaultList":[{"index":1.9,"name":"P"}],"proVaultList":[]}',
    '{"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[]}garbage',
]
write("vault_list", vault_lists)
write("settings", [
    '{"VAULT_1_HAS_PASSWORD":true,"VAULT_1_AUTO_LOCK_DELAY_IN_SECONDS":300,"VAULT_1_FOLDED_FOLDERS":["3","0_0"],"APP_RATING":{"count":2}}',
    '{"VAULT_2_SHOULD_USE_SECURE_CLIPBOARD":false}\x00\x00\x00',
    '[1,2,3]',
])

write("trusted_contact_message", [
    '{"serverSharedVaultID":"sv-1","sharedVaultSecret":"c2VjcmV0","T":"sharedVault"}',
    '{"T":"dataBackup"}',
    '{"T":"dropDataBackup"}',
    '{"passwordBackupKey":"a2V5","T":"masterPasswordBackup"}',
    '{"T":"dropMasterPasswordBackup"}',
])

write("otpauth", [
    "otpauth://totp/Example:ann@example.com?secret=JBSWY3DPEHPK3PXP&issuer=Example",
    "otpauth://totp/?secret=JBSWY3DPEHPK3PXP&algorithm=SHA256&digits=8&period=60",
    "otpauth://totp/x?secret=AB%2BC%3D&digits=6&period=30&algorithm=SHA512",
])
write("app_link", [
    "kelvaro://contact-protocol?code=abcdefgh-abcdefgh-abcdefgh",
    "https://app.kelvaro.test/contact-protocol?code=abcdefgh-abcdefgh-abcdefgh",
    "https://partner.example/protocol?url=https%3A%2F%2Fpartner.example&buttonId=7&connectionToken=t",
    "kelvaro://browser-setup",
    "kelvaro://pro-setup?url=https%3A%2F%2Fpro.example",
    "https://app.kelvaro.test/pro-setup?url=https://pro.example",
    "kelvaro://device-protocol?code=123456",
    "otpauth://totp/Example:ann@example.com?secret=JBSWY3DPEHPK3PXP&issuer=Example",
    "otpauth://hotp/x?secret=JBSWY3DPEHPK3PXP",
    "kelvaro://user:pw@contact-protocol:8443/a/b?code=x#frag",
])
write("single_instance_frame", [
    b"\x00\x00\x00\x00",
    b"\x00\x00\x00\x17kelvaro://browser-setup",
    b"\x00\x00\x00\x05caf\xc3\xa9trailing",
    b"\x00\x00\x40\x01" + b"a" * 16,
    b"\xff\xff\xff\xff",
    b"\x00\x00\x00\x02\xc3\x28",
])
write("iban_and_master_password", [
    "FR7630006000011234567890189", "DE89 3704 0044 0532 0130 00", "GB82WEST12345698765432",
    "Abcdef1!ghij", "correct horse battery staple", "P\u00e4ssw\u00f6rd \U0001F511 9",
])

pro_vault = (
    '{"sharingKeyPair":{"public":"UFVC","private":"UFJJVg=="},"lastElementIndex":9,'
    '"devicePasswordBackupPublicKeyList":[{"deviceId":"dev-1","publicKey":"UEsx"}],'
    '"creditCardList":[{"id":"1","cardTitle":"Visa","cardNumber":"4111","nameOnCard":"ANN",'
    '"expiryDate":"2027-03-31T00:00:00.000","postalCode":"75001","cvv":null}],'
    '"ibanList":[{"id":"2","ibanTitle":"Bank","ibanNumber":"FR76","bic":"BIC","holderName":"Ann"}],'
    '"futureKey":{"n":2.5,"l":[1,null]},'
    '"folderList":[{"id":"3","name":"Work","parentID":"0_0","isSharedVault":false}],'
    '"secureCodeList":[{"id":"4","parentID":"3","name":"Door","code":"1234","note":null}],'
    '"internetAccountList":[{"id":"5","parentID":"0_0","name":"Mail","urls":["https://mail.example.com/in"],'
    '"login":"ann","password":"pw-5","note":"n","totpV2":null}],'
    '"connectorAccountList":[{"id":"6","parentID":"0_0","name":"Shop","url":"https://shop.example.com/a",'
    '"login":"ann","password":"pw-6","note":null,"accountData":[{"type":"email","key":"mail","value":"a@b.c"}]}],'
    '"passwordHistory":[{"elementID":"5","password":"pw-5","date":"2024-03-05T14:07:09.120"}],'
    '"sharedVaultParentMap":{"7":"3","12":"0_0"}}'
)
account = '{"id":"%s","parentID":"0_0","name":"N%s","urls":[],"login":"","password":"%s","note":null,"totpV2":null}'
pro_shared = (
    '{"lastElementID":4,"folderList":[],"internetAccountList":[%s,%s],"connectorAccountList":[],'
    '"secureCodeList":[{"id":"2","parentID":"0_0","name":"Door","code":"1","note":null}],'
    '"passwordHistory":[{"elementID":"1","password":"old","date":"2022-01-01T00:00:00.000"}],"isOneElementVault":false}'
    % (account % ("1", "1", "pa"), account % ("2", "2", "pb"))
)
write("pro_content", [selected(0, pro_vault), selected(1, pro_shared)])

write("pro_answers", [
    selected(0, '{"encryptedData":"formatK002-a-b","lastUpdatedAt":"2024-03-05T14:07:09.120Z","sharedVaults":[],'
                '"needsPasswordBackup":false,"allowedToExport":true,"allowedOffline":true,"maxAutolockDelay":900,"defaultAutolockDelay":300}'),
    selected(1, '{"bankName":"Corp","preventUpdatePopup":true,"newUrl":"https://pro.example/v2"}'),
    selected(2, '{"deviceId":"d-1","deviceName":"PC","deviceType":"desktop","osFamily":"windows","osNameAndVersion":"Win 11",'
                '"osVersion":"11","appVersion":"6.0.0","installType":"msi","createdAt":"2024-03-05T14:07:09.120Z"}'),
    selected(3, '{"id":"u-1","email":"ann@corp.example","accessLevel":"admin"}'),
    selected(4, '{"id":"u-2","publicKey":"UEsx","accessLevel":"read"}'),
    selected(5, '{"id":"sv-1","name":"Team","encryptedKey":"a2V5","encryptedData":"formatK002-a-b","accessLevel":"write",'
                '"lastUpdatedAt":"2024-03-05T14:07:09.120Z"}'),
])
write("perso_answers", [
    selected(0, '{"events":[{"eventIndex":3,"encryptedData":"formatK002-a-b","createdAt":"2024-03-05T14:07:09.120Z"}],'
                '"otherDevicesMissingEventIds":{"2":[1,2]}}'),
    selected(1, '{"tempId":"t-1","eventIndex":4,"createdAt":"2024-03-05T14:07:09.120Z"}'),
    selected(2, '{"deviceIndex":1,"lastEventIndex":9,"missingEventIndices":[3,4],"appVersion":"6.0.0",'
                '"createdAt":"2024-03-05T14:07:09.120Z","activeAt":"2024-03-06T00:00:00.000Z"}'),
    selected(3, '{"syncId":"s-1","expirationDate":"2024-03-05T14:07:09.120Z"}'),
    selected(4, '{"invitationId":"i-1","expirationDate":"2024-03-05T14:07:09.120Z"}'),
    selected(5, '{"secretKey":"c2Vj","name":"Bob","contactRelationshipID":"r-1","serverVaultId":"v-1"}'),
    selected(6, '{"syncKey":"a2V5","authCode":"CODE"}'),
    selected(7, '{"contactSyncID":"c-1","encryptedDataBackup":"formatK002-a-b"}'),
    selected(8, '{"minimumAllowedAppVersion":{"windows":"5.0.0","linux":"5.0.0"},"mostRecentVersionByPlatform":{"linux":"6.0.0"},'
                '"appVersionCheckIntervalInMinutes":60}'),
    selected(9, '{"en":"Hello","fr":"Bonjour","link":null,"minVersion":"1.0.0","maxVersion":null,"publishDate":"2024-03-05T14:07:09.120Z",'
                '"maxDate":null,"hideWindows":false,"hideLinux":false,"hideMacOS":true,"hideAndroid":true,"hideIOS":true}'),
    selected(10, '{"emergencyMessage":null,"emergencyMessageCheckFrequencyInMinutes":30}'),
    selected(11, '{"name":"Example","url":"https://example.com"}'),
])

# The 64-byte-key format, under the key the target uses (bytes 0..63).
def key512_seeds():
    key512 = bytes(range(64))
    subkey = nacl.hashlib.blake2b(b"kelvaro key512 cipher", digest_size=32, key=key512).digest()
    seeds = []
    # The last plaintext is not UTF-8: it authenticates but must not decrypt to a text.
    for index, plain in enumerate([b"", b"hello", "Caf\u00e9 \U0001F600".encode("utf-8"), b"\xed\xb3\xbf"]):
        nonce = bytes([index]) * 24
        sealed = nacl.bindings.crypto_aead_xchacha20poly1305_ietf_encrypt(plain, b"formatK512", nonce, subkey)
        seeds.append("formatK512$" + base64.b64encode(nonce).decode() + "$" + base64.b64encode(sealed).decode())
    return seeds


write("cipher_key512", key512_seeds())
