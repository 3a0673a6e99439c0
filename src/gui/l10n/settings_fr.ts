<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message id="settings_vault_heading">
        <source>Settings for vault </source>
        <translation>Paramètres du coffre-fort </translation>
    </message>
    <message id="settings_vault_password">
        <source>Vault's password &amp; biometry</source>
        <translation>Mot de passe de votre coffre &amp; biométrie</translation>
    </message>
    <message id="settings_autolock_title">
        <source>Auto-lock delay</source>
        <translation>Délai de verrouillage automatique</translation>
    </message>
    <message id="settings_autolock_subtitle">
        <source>(Activated when the app window is minimized or closed. This delay is reset with each action in the browser extensions.)</source>
        <translation>(Actif lorsque la fenêtre de l'application est réduite ou fermée. Délai réinitialisé à chaque action dans les extensions de navigateur.)</translation>
    </message>
    <message id="settings_autolock_limited">
        <source>Longer delays are unavailable: your company's server allows at most %1.</source>
        <translation>Les délais plus longs sont indisponibles : le serveur de votre entreprise autorise au plus %1.</translation>
    </message>
    <message id="settings_autolock_with_session">
        <source>Automatically lock vault when session gets locked</source>
        <translation>Verrouiller le coffre-fort automatiquement lorsque la session est verrouillée</translation>
    </message>
    <message id="settings_secure_clipboard">
        <source>Automatically clear clipboard 45 seconds after a copy</source>
        <translation>Effacer automatiquement le presse-papier 45 secondes après une copie</translation>
    </message>
    <message id="settings_rename_vault">
        <source>Rename vault</source>
        <translation>Renommer le coffre-fort</translation>
    </message>
    <message id="settings_rename_label">
        <source>New name of the vault</source>
        <translation>Nouveau nom du coffre-fort</translation>
    </message>
    <message id="settings_vault_edited">
        <source>Vault edited</source>
        <translation>Coffre-fort modifié</translation>
    </message>
    <message id="settings_export_data">
        <source>Export data</source>
        <translation>Exporter les données</translation>
    </message>
    <message id="settings_delete_vault">
        <source>Delete vault on this device</source>
        <translation>Supprimer le coffre-fort sur cet appareil</translation>
    </message>
    <message id="settings_vault_deleted">
        <source>Vault and associated data deleted</source>
        <translation>Coffre-fort et données associées supprimées</translation>
    </message>
    <message id="settings_global_heading">
        <source>Global settings</source>
        <translation>Paramètres généraux</translation>
    </message>
    <message id="settings_global_title">
        <source>Global settings</source>
        <translation>Paramètres Généraux</translation>
    </message>
    <message id="settings_export_dialog_title">
        <source>Kelvaro CSV export</source>
        <translation>Export CSV Kelvaro</translation>
    </message>
    <message id="settings_export_no_file">
        <source>No file selected</source>
        <translation>Aucun fichier sélectionné</translation>
    </message>
    <message id="settings_export_failed">
        <source>Cannot generate export</source>
        <translation>Impossible de générer l'export</translation>
    </message>
    <message id="settings_export_format_title">
        <source>Choose an export format</source>
        <translation>Choisissez un format d'export</translation>
    </message>
    <message id="settings_export_format_xlsx">
        <source>XLSX</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>XLSX</translation>
    </message>
    <message id="settings_export_format_csv">
        <source>CSV</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>CSV</translation>
    </message>
    <message id="settings_export_format_csv_subtitle">
        <source>(incompatible with Excel)</source>
        <translation>(incompatible avec Excel)</translation>
    </message>
    <message id="settings_export_format_json">
        <source>JSON</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>JSON</translation>
    </message>
    <message id="settings_export_format_pdf">
        <source>PDF</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>PDF</translation>
    </message>
    <message id="settings_export_not_allowed_title">
        <source>You are not allowed to export data. Contact your administrator.</source>
        <translation>Export impossible</translation>
    </message>
    <message id="settings_export_not_allowed_text">
        <source>You are not authorized to export the data. Contact your administrator.</source>
        <translation>Vous n’êtes pas autorisés à exporter les données. Contactez votre administrateur.</translation>
    </message>
    <message id="settings_rate_app">
        <source>Rate the application</source>
        <translation>Noter l'application</translation>
    </message>
    <message id="settings_prevent_screenshots">
        <source>Prevent screenshots of Kelvaro</source>
        <translation>Empêcher les captures d'écran d'Kelvaro</translation>
    </message>
    <message id="settings_release_notes">
        <source>Release notes</source>
        <translation>Notes de version</translation>
    </message>
    <message id="settings_search_updates">
        <source>Search for updates</source>
        <translation>Rechercher des mises-à-jour</translation>
    </message>
    <message id="settings_screen_capture_prevented">
        <source>Screen capture deactivated.</source>
        <translation>Capture d'écran désactivée.</translation>
    </message>
    <message id="settings_screen_capture_allowed">
        <source>Screen capture temporarily allowed.</source>
        <translation>Capture d'écran autorisée temporairement.</translation>
    </message>
    <message id="settings_screen_capture_duration_title">
        <source>Prevent screenshots of Kelvaro during:</source>
        <translation>Empêcher les captures d'écran d'Kelvaro pendant :</translation>
    </message>
    <message id="settings_screen_capture_5_minutes">
        <source>5 minutes</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>5 minutes</translation>
    </message>
    <message id="settings_screen_capture_30_minutes">
        <source>30 minutes</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>30 minutes</translation>
    </message>
    <message id="settings_screen_capture_60_minutes">
        <source>60 minutes</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>60 minutes</translation>
    </message>
    <message id="vault_password_pro_explanation">
        <source>Your master password is used to encrypt your data. The stronger your master password, the safer your data will be.</source>
        <translation>Votre mot de passe maître permet de chiffrer vos données. Plus il est fort, plus vos données seront en sécurité.</translation>
    </message>
    <message id="vault_password_perso_explanation">
        <source>To strengthen the security of your vault, we recommand you restrict its access by setting a password.

As a reminder, Kelvaro is already very secure by the simple fact that your data can only be read from your devices.</source>
        <translation>Pour renforcer la sécurité de votre coffre-fort, nous vous recommandons d'en restreindre l'accès en définissant un mot de passe.

Pour rappel, Kelvaro est déjà très sécurisé du simple fait que vos données ne peuvent être lues sur vos appareils.</translation>
    </message>
    <message id="vault_password_devices_warning">
        <source>Warning: the following devices use a different master password to that of this device! (When you change your master password, the change is not automatically applied to the other devices. This constraint stems from the Kelvaro security model.)</source>
        <translation>Attention, les appareils suivants utilisent un autre mot de passe maître que celui de cet appareil ! (Lorsque vous modifiez votre mot de passe maître, ce changement n'est pas appliqué automatiquement aux autres appareils. Cette contrainte découle du modèle de sécurité d'Kelvaro.)</translation>
    </message>
    <message id="vault_password_define">
        <source>Define a master password</source>
        <translation>Définir un mot de passe maître</translation>
    </message>
    <message id="vault_password_edit">
        <source>Edit master password</source>
        <translation>Modifier le mot de passe maître</translation>
    </message>
    <message id="vault_password_remove">
        <source>Remove password locking</source>
        <translation>Supprimer le verrouillage par mot de passe</translation>
    </message>
    <message id="vault_password_biometry">
        <source>Biometric authentication</source>
        <translation>Authentification par biométrie</translation>
    </message>
    <message id="vault_password_removal_title">
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message id="vault_password_removal_text">
        <source>You are about to remove the password that is used to encrypt your data.
This decreases the protection of your data if your device is lost or stolen.
You should not do that if your device is not itself protected by a password.</source>
        <translation>Vous allez supprimer le mot de passe utilisé pour chiffrer vos données.
Cela diminue la protection de vos données si votre appareil est perdu ou volé.
Vous ne devriez pas faire cela si votre appareil n'est pas lui-même protégé par un mot de passe.</translation>
    </message>
    <message id="vault_password_continue">
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message id="vault_password_auth_reason">
        <source>Please authenticate to perform this operation.</source>
        <translation>Veuillez vous authentifier pour réaliser cette opération.</translation>
    </message>
    <message id="vault_password_prompt">
        <source>Type your master password to continue</source>
        <translation>Saisissez votre mot de passe maître pour continuer</translation>
    </message>
    <message id="vault_password_removed">
        <source>Password removed</source>
        <translation>Mot de passe supprimé</translation>
    </message>
    <message id="vault_password_remove_failed">
        <source>Cannot remove password: %1</source>
        <translation>Impossible de supprimer le mot de passe: %1</translation>
    </message>
    <message id="vault_password_biometry_on">
        <source>Biometry activated</source>
        <translation>Biometrie activée</translation>
    </message>
    <message id="vault_password_biometry_on_failed">
        <source>Cannot activate biometry</source>
        <translation>Impossible d'activer la biométrie</translation>
    </message>
    <message id="vault_password_biometry_off">
        <source>Biometry disabled</source>
        <translation>Biometrie désactivée</translation>
    </message>
    <message id="vault_password_biometry_off_failed">
        <source>Cannot disable biometry</source>
        <translation>Impossible de désactiver la biométrie</translation>
    </message>
</context>
</TS>
