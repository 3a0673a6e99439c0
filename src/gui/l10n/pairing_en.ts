<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="pairing_code_label">
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message id="pairing_code_hint">
        <source>XXXXXXXX-XXXXXXXX-XXXXXXXX</source>
        <translation>XXXXXXXX-XXXXXXXX-XXXXXXXX</translation>
    </message>
    <message id="pairing_code_wrong_format">
        <source>Wrong format</source>
        <translation>Wrong format</translation>
    </message>
    <message id="pairing_heading">
        <source>Pairing of this device with an existing vault on another device</source>
        <translation>Pairing of this device with an existing vault on another device</translation>
    </message>
    <message id="pairing_instructions_1">
        <source>To generate a code</source>
        <translation>To generate a code</translation>
    </message>
    <message id="pairing_instructions_2">
        <source> - Go to the %1 tab of the source device and click on the icon at the bottom right.</source>
        <translation> - Go to the %1 tab of the source device and click on the icon at the bottom right.</translation>
    </message>
    <message id="pairing_instructions_tab">
        <source>Synchronized devices</source>
        <translation>Synchronized devices</translation>
    </message>
    <message id="pairing_instructions_3">
        <source> - Then on Generate a synchronization code</source>
        <translation> - Then on Generate a synchronization code</translation>
    </message>
    <message id="pairing_instructions_4">
        <source> - Copy or scan the synchronization code below</source>
        <translation> - Copy or scan the synchronization code below</translation>
    </message>
    <message id="pairing_password_message">
        <source>Type vault password</source>
        <translation>Type vault password</translation>
    </message>
    <message id="pairing_invalid_code">
        <source>Invalid code</source>
        <translation>Invalid code</translation>
    </message>
    <message id="recover_vault_heading">
        <source>Recovery of saved data</source>
        <translation>Recovery of saved data</translation>
    </message>
    <message id="recover_vault_explanation">
        <source>Ask one of your trusted contacts to whom you have entrusted a backup of your data to generate a recovery code for you.</source>
        <translation>Ask one of your trusted contacts to whom you have entrusted a backup of your data to generate a recovery code for you.</translation>
    </message>
    <message id="recover_vault_password_message">
        <source>Type your master password to continue</source>
        <translation>Type your master password to continue</translation>
    </message>
    <message id="forgotten_password_title">
        <source>Forgotten password</source>
        <translation>Forgotten password</translation>
    </message>
    <message id="forgotten_password_explanation">
        <source>If you have setup a forgotten password with one of your trusted contacts, you must ask them to generate a code for you to type/scan here.</source>
        <translation>If you have setup a forgotten password with one of your trusted contacts, you must ask them to generate a code for you to type/scan here.</translation>
    </message>
    <message id="forgotten_password_validate">
        <source>Validate</source>
        <translation>Validate</translation>
    </message>
    <message id="forgotten_password_new_password">
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message id="forgotten_password_updated">
        <source>Password updated</source>
        <translation>Password updated</translation>
    </message>
    <message id="onboard_biometry_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="onboard_biometry_heading">
        <source>Biometric authentication</source>
        <translation>Biometric authentication</translation>
    </message>
    <message id="onboard_biometry_choice_biometry">
        <source>Unlock with fingerprint or facial recognition</source>
        <translation>Unlock with fingerprint or facial recognition</translation>
    </message>
    <message id="onboard_biometry_reminder">
        <source>We will continue to ask for your password from time to time to make sure you don't forget it</source>
        <translation>We will continue to ask for your password from time to time to make sure you don't forget it</translation>
    </message>
    <message id="onboard_biometry_choice_password">
        <source>Unlock with password only</source>
        <translation>Unlock with password only</translation>
    </message>
    <message id="onboard_biometry_later">
        <source>You will be able to change this setting later</source>
        <translation>You will be able to change this setting later</translation>
    </message>
    <message id="onboard_biometry_continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="onboard_biometry_activated">
        <source>Biometry activated</source>
        <translation>Biometry activated</translation>
    </message>
    <message id="onboard_biometry_failed">
        <source>Cannot activate biometry</source>
        <translation>Cannot activate biometry</translation>
    </message>
</context>
</TS>
