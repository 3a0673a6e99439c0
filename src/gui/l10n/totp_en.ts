<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="totp_setup_heading">
        <source>Type or scan a new TOTP setup link</source>
        <translation>Type or scan a new TOTP setup link</translation>
    </message>
    <message id="totp_setup_key_hint">
        <source>XXXX XXXX XXXX XXXX XXXX XXXX XXXX XXXX</source>
        <translation>XXXX XXXX XXXX XXXX XXXX XXXX XXXX XXXX</translation>
    </message>
    <message id="totp_setup_validate">
        <source>Validate</source>
        <translation>Validate</translation>
    </message>
    <message id="totp_setup_invalid_format">
        <source>Invalid format</source>
        <translation>Invalid format</translation>
    </message>
    <message id="totp_setup_not_base32">
        <source>This key is not valid: it may hold only the letters A to Z and the digits 2 to 7</source>
        <translation>This key is not valid: it may hold only the letters A to Z and the digits 2 to 7</translation>
    </message>
    <message id="totp_setup_wrong_length">
        <source>This key is not valid: a character is missing or one is too many</source>
        <translation>This key is not valid: a character is missing or one is too many</translation>
    </message>
    <message id="totp_setup_invalid_link">
        <source>This link is not a TOTP setup link</source>
        <translation>This link is not a TOTP setup link</translation>
    </message>
    <message id="strength_weak">
        <source>Weak</source>
        <translation>Weak</translation>
    </message>
    <message id="strength_strong">
        <source>Strong</source>
        <translation>Strong</translation>
    </message>
    <message id="strength_very_strong">
        <source>Very strong</source>
        <translation>Very strong</translation>
    </message>
    <message id="strength_suggestions">
        <source>Suggestions:</source>
        <translation>Suggestions:</translation>
    </message>
</context>
</TS>
