<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="app_bar_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="app_bar_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="account_picker_placeholder">
        <source>Choose an account from the list</source>
        <translation>Choose an account from the list</translation>
    </message>
    <message id="privacy_policy_tile_prefix">
        <source>You can also read our </source>
        <translation>You can also read our </translation>
    </message>
    <message id="privacy_policy_tile_link">
        <source>privacy policy</source>
        <translation>privacy policy</translation>
    </message>
</context>
</TS>
