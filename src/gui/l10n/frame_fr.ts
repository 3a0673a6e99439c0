<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="app_bar_back">
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message id="app_bar_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="account_picker_placeholder">
        <source>Choose an account from the list</source>
        <translation>Choisissez un compte dans la liste</translation>
    </message>
    <message id="privacy_policy_tile_prefix">
        <source>You can also read our </source>
        <translation>Vous pouvez également lire notre </translation>
    </message>
    <message id="privacy_policy_tile_link">
        <source>privacy policy</source>
        <translation>charte données personnelles</translation>
    </message>
</context>
</TS>
