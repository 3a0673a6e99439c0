<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="pro_setup_url_heading">
        <source>Scan or type your PRO setup URL:</source>
        <translation>Scannez ou saisissez votre URL de configuration PRO</translation>
    </message>
    <message id="pro_setup_url_label">
        <source>PRO setup URL</source>
        <translation>URL de configuration PRO</translation>
    </message>
    <message id="pro_setup_url_error">
        <source>An error occured. Are you sure this is the URL of an Kelvaro PRO server?</source>
        <translation>Une erreur est survenue. Êtes-vous sûr qu'il s'agit bien d'une URL de serveur Kelvaro PRO ?</translation>
    </message>
    <message id="pro_setup_email_heading">
        <source>PRO vault setup</source>
        <translation>Configuration d'un coffre-fort PRO</translation>
    </message>
    <message id="pro_setup_email_label">
        <source>Type your pro email</source>
        <translation>Saisissez votre email pro</translation>
    </message>
    <message id="pro_setup_email_hint">
        <source>john.doe@company.com</source>
        <translation>jean.dupont@entreprise.fr</translation>
    </message>
    <message id="pro_setup_email_note">
        <source>An e-mail will be sent to this address to confirm this device activation.</source>
        <translation>Un email sera envoyé à cette adresse pour confirmer l'activation de cet appareil.</translation>
    </message>
    <message id="pro_setup_invalid_email">
        <source>Invalid email</source>
        <translation>Email incorrect</translation>
    </message>
    <message id="pro_setup_email_verification_title">
        <source>Email verification</source>
        <translation>Vérification de votre email</translation>
    </message>
    <message id="pro_setup_type_emailed_code">
        <source>Type here the code you received by email at %1</source>
        <translation>Saisissez ici le code que vous avez reçu par email sur %1</translation>
    </message>
    <message id="pro_setup_code_label">
        <source>Verification code</source>
        <translation>Code de vérification</translation>
    </message>
    <message id="pro_setup_code_hint">
        <source>xxxxxxxx</source>
        <translation>xxxxxxxx</translation>
        <translatorcomment>same in both languages</translatorcomment>
    </message>
    <message id="pro_setup_validate">
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
    <message id="pro_setup_resend">
        <source>Send me another email</source>
        <translation>Me renvoyer un email</translation>
    </message>
    <message id="pro_setup_email_sent">
        <source>Email sent</source>
        <translation>Email envoyé</translation>
    </message>
</context>
</TS>
