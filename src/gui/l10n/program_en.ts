<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="master_password_defined">
        <source>Password saved</source>
        <translation>Password saved</translation>
    </message>
    <message id="master_password_define_failed">
        <source>The password could not be set</source>
        <translation>The password could not be set</translation>
    </message>
    <message id="totp_link_edit_account_confirmation">
        <source>We found an existing account which matches some information provided in the link :&#10;&#10;Account name : %1&#10;Login : %2&#10;&#10;Do you want to add this TOTP key to this account?</source>
        <translation>We found an existing account which matches some information provided in the link :&#10;&#10;Account name : %1&#10;Login : %2&#10;&#10;Do you want to add this TOTP key to this account?</translation>
    </message>
    <message id="totp_link_create_account_confirmation">
        <source>Do you want to create a new account for this TOTP key?</source>
        <translation>Do you want to create a new account for this TOTP key?</translation>
    </message>
    <message id="totp_link_edit_existing_account_confirmation">
        <source>We found some existing accounts which matches some information provided in the link :&#10;&#10;%1&#10;&#10;Do you want to add this TOTP key to an existing account?</source>
        <translation>We found some existing accounts which matches some information provided in the link :&#10;&#10;%1&#10;&#10;Do you want to add this TOTP key to an existing account?</translation>
    </message>
    <message id="totp_link_account_edited">
        <source>Account edited</source>
        <translation>Account edited</translation>
    </message>
    <message id="totp_link_update_error">
        <source>Data update error: </source>
        <translation>Data update error: </translation>
    </message>
</context>
</TS>
