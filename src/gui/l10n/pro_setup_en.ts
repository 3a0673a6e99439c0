<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="pro_setup_url_heading">
        <source>Scan or type your PRO setup URL:</source>
        <translation>Scan or type your PRO setup URL:</translation>
    </message>
    <message id="pro_setup_url_label">
        <source>PRO setup URL</source>
        <translation>PRO setup URL</translation>
    </message>
    <message id="pro_setup_url_error">
        <source>An error occured. Are you sure this is the URL of an Kelvaro PRO server?</source>
        <translation>An error occured. Are you sure this is the URL of an Kelvaro PRO server?</translation>
    </message>
    <message id="pro_setup_email_heading">
        <source>PRO vault setup</source>
        <translation>PRO vault setup</translation>
    </message>
    <message id="pro_setup_email_label">
        <source>Type your pro email</source>
        <translation>Type your pro email</translation>
    </message>
    <message id="pro_setup_email_hint">
        <source>john.doe@company.com</source>
        <translation>john.doe@company.com</translation>
    </message>
    <message id="pro_setup_email_note">
        <source>An e-mail will be sent to this address to confirm this device activation.</source>
        <translation>An e-mail will be sent to this address to confirm this device activation.</translation>
    </message>
    <message id="pro_setup_invalid_email">
        <source>Invalid email</source>
        <translation>Invalid email</translation>
    </message>
    <message id="pro_setup_email_verification_title">
        <source>Email verification</source>
        <translation>Email verification</translation>
    </message>
    <message id="pro_setup_type_emailed_code">
        <source>Type here the code you received by email at %1</source>
        <translation>Type here the code you received by email at %1</translation>
    </message>
    <message id="pro_setup_code_label">
        <source>Verification code</source>
        <translation>Verification code</translation>
    </message>
    <message id="pro_setup_code_hint">
        <source>xxxxxxxx</source>
        <translation>xxxxxxxx</translation>
    </message>
    <message id="pro_setup_validate">
        <source>Validate</source>
        <translation>Validate</translation>
    </message>
    <message id="pro_setup_resend">
        <source>Send me another email</source>
        <translation>Send me another email</translation>
    </message>
    <message id="pro_setup_email_sent">
        <source>Email sent</source>
        <translation>Email sent</translation>
    </message>
</context>
</TS>
