<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="totp_setup_heading">
        <source>Type or scan a new TOTP setup link</source>
        <translation>Saisissez ou scannez un lien de configuration d'une nouvelle clé TOTP</translation>
    </message>
    <message id="totp_setup_key_hint">
        <source>XXXX XXXX XXXX XXXX XXXX XXXX XXXX XXXX</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>XXXX XXXX XXXX XXXX XXXX XXXX XXXX XXXX</translation>
    </message>
    <message id="totp_setup_validate">
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
    <message id="totp_setup_invalid_format">
        <source>Invalid format</source>
        <translation>Format incorrect</translation>
    </message>
    <message id="totp_setup_not_base32">
        <source>This key is not valid: it may hold only the letters A to Z and the digits 2 to 7</source>
        <translation>Cette clé n'est pas valide : elle ne peut contenir que les lettres de A à Z et les chiffres de 2 à 7</translation>
    </message>
    <message id="totp_setup_wrong_length">
        <source>This key is not valid: a character is missing or one is too many</source>
        <translation>Cette clé n'est pas valide : il y manque un caractère ou il y en a un de trop</translation>
    </message>
    <message id="totp_setup_invalid_link">
        <source>This link is not a TOTP setup link</source>
        <translation>Ce lien n'est pas un lien de configuration TOTP</translation>
    </message>
    <message id="strength_weak">
        <source>Weak</source>
        <translation>Faible</translation>
    </message>
    <message id="strength_strong">
        <source>Strong</source>
        <translation>Fort</translation>
    </message>
    <message id="strength_very_strong">
        <source>Very strong</source>
        <translation>Très fort</translation>
    </message>
    <message id="strength_suggestions">
        <source>Suggestions:</source>
        <translation>Suggestions :</translation>
    </message>
</context>
</TS>
