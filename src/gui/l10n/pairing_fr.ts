<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="pairing_code_label">
        <source>Code</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>Code</translation>
    </message>
    <message id="pairing_code_hint">
        <source>XXXXXXXX-XXXXXXXX-XXXXXXXX</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>XXXXXXXX-XXXXXXXX-XXXXXXXX</translation>
    </message>
    <message id="pairing_code_wrong_format">
        <source>Wrong format</source>
        <translation>Format incorrect</translation>
    </message>
    <message id="pairing_heading">
        <source>Pairing of this device with an existing vault on another device</source>
        <translation>Appairer cet appareil avec un coffre-fort existant sur un autre appareil</translation>
    </message>
    <message id="pairing_instructions_1">
        <source>To generate a code</source>
        <translation>Pour générer un code</translation>
    </message>
    <message id="pairing_instructions_2">
        <source> - Go to the %1 tab of the source device and click on the icon at the bottom right.</source>
        <translation> - Aller dans l'onglet %1 de l'appareil source et cliquer sur l'icône en bas à droite.</translation>
    </message>
    <message id="pairing_instructions_tab">
        <source>Synchronized devices</source>
        <translation>Appareils synchronisés</translation>
    </message>
    <message id="pairing_instructions_3">
        <source> - Then on Generate a synchronization code</source>
        <translation> - Puis sur Générer un code de synchronisation</translation>
    </message>
    <message id="pairing_instructions_4">
        <source> - Copy or scan the synchronization code below</source>
        <translation> - Copier ou scanner le code de synchronisation ci-dessous</translation>
    </message>
    <message id="pairing_password_message">
        <source>Type vault password</source>
        <translation>Entrer le mot de passe du coffre</translation>
    </message>
    <message id="pairing_invalid_code">
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message id="recover_vault_heading">
        <source>Recovery of saved data</source>
        <translation>Récupération des données sauvegardées</translation>
    </message>
    <message id="recover_vault_explanation">
        <source>Ask one of your trusted contacts to whom you have entrusted a backup of your data to generate a recovery code for you.</source>
        <translation>Demandez à l'un de vos contacts de confiance à qui vous avez confié votre sauvegarde de vous générer un code de récupération.</translation>
    </message>
    <message id="recover_vault_password_message">
        <source>Type your master password to continue</source>
        <translation>Saisissez votre mot de passe maître pour continuer</translation>
    </message>
    <message id="forgotten_password_title">
        <source>Forgotten password</source>
        <translation>Mot de passe oublié</translation>
    </message>
    <message id="forgotten_password_explanation">
        <source>If you have setup a forgotten password with one of your trusted contacts, you must ask them to generate a code for you to type/scan here.</source>
        <translation>Si vous avez activé la procédure de mot de passe oublié avec l'un de vos contacts Kelvaro, vous devez lui demander de générer un code pour vous.</translation>
    </message>
    <message id="forgotten_password_validate">
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
    <message id="forgotten_password_new_password">
        <source>New password</source>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message id="forgotten_password_updated">
        <source>Password updated</source>
        <translation>Mot de passe mis à jour</translation>
    </message>
    <message id="onboard_biometry_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="onboard_biometry_heading">
        <source>Biometric authentication</source>
        <translation>Authentification par biométrie</translation>
    </message>
    <message id="onboard_biometry_choice_biometry">
        <source>Unlock with fingerprint or facial recognition</source>
        <translation>Déverrouiller avec empreinte digitale ou reconnaissance faciale</translation>
    </message>
    <message id="onboard_biometry_reminder">
        <source>We will continue to ask for your password from time to time to make sure you don't forget it</source>
        <translation>Nous continuerons à vous demander votre mot de passe de temps en temps pour nous assurer que vous ne l'oubliez pas</translation>
    </message>
    <message id="onboard_biometry_choice_password">
        <source>Unlock with password only</source>
        <translation>Déverrouiller avec un mot de passe uniquement</translation>
    </message>
    <message id="onboard_biometry_later">
        <source>You will be able to change this setting later</source>
        <translation>Vous pourrez modifier ce paramètre ultérieurement</translation>
    </message>
    <message id="onboard_biometry_continue">
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message id="onboard_biometry_activated">
        <source>Biometry activated</source>
        <translation>Biometrie activée</translation>
    </message>
    <message id="onboard_biometry_failed">
        <source>Cannot activate biometry</source>
        <translation>Impossible d'activer la biométrie</translation>
    </message>
</context>
</TS>
