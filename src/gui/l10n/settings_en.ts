<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="settings_vault_heading">
        <source>Settings for vault </source>
        <translation>Settings for vault </translation>
    </message>
    <message id="settings_vault_password">
        <source>Vault's password &amp; biometry</source>
        <translation>Vault's password &amp; biometry</translation>
    </message>
    <message id="settings_autolock_title">
        <source>Auto-lock delay</source>
        <translation>Auto-lock delay</translation>
    </message>
    <message id="settings_autolock_subtitle">
        <source>(Activated when the app window is minimized or closed. This delay is reset with each action in the browser extensions.)</source>
        <translation>(Activated when the app window is minimized or closed. This delay is reset with each action in the browser extensions.)</translation>
    </message>
    <message id="settings_autolock_limited">
        <source>Longer delays are unavailable: your company's server allows at most %1.</source>
        <translation>Longer delays are unavailable: your company's server allows at most %1.</translation>
    </message>
    <message id="settings_autolock_with_session">
        <source>Automatically lock vault when session gets locked</source>
        <translation>Automatically lock vault when session gets locked</translation>
    </message>
    <message id="settings_secure_clipboard">
        <source>Automatically clear clipboard 45 seconds after a copy</source>
        <translation>Automatically clear clipboard 45 seconds after a copy</translation>
    </message>
    <message id="settings_rename_vault">
        <source>Rename vault</source>
        <translation>Rename vault</translation>
    </message>
    <message id="settings_rename_label">
        <source>New name of the vault</source>
        <translation>New name of the vault</translation>
    </message>
    <message id="settings_vault_edited">
        <source>Vault edited</source>
        <translation>Vault edited</translation>
    </message>
    <message id="settings_export_data">
        <source>Export data</source>
        <translation>Export data</translation>
    </message>
    <message id="settings_delete_vault">
        <source>Delete vault on this device</source>
        <translation>Delete vault on this device</translation>
    </message>
    <message id="settings_vault_deleted">
        <source>Vault and associated data deleted</source>
        <translation>Vault and associated data deleted</translation>
    </message>
    <message id="settings_global_heading">
        <source>Global settings</source>
        <translation>Global settings</translation>
    </message>
    <message id="settings_global_title">
        <source>Global settings</source>
        <translation>Global settings</translation>
    </message>
    <message id="settings_export_dialog_title">
        <source>Kelvaro CSV export</source>
        <translation>Kelvaro CSV export</translation>
    </message>
    <message id="settings_export_no_file">
        <source>No file selected</source>
        <translation>No file selected</translation>
    </message>
    <message id="settings_export_failed">
        <source>Cannot generate export</source>
        <translation>Cannot generate export</translation>
    </message>
    <message id="settings_export_format_title">
        <source>Choose an export format</source>
        <translation>Choose an export format</translation>
    </message>
    <message id="settings_export_format_xlsx">
        <source>XLSX</source>
        <translation>XLSX</translation>
    </message>
    <message id="settings_export_format_csv">
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message id="settings_export_format_csv_subtitle">
        <source>(incompatible with Excel)</source>
        <translation>(incompatible with Excel)</translation>
    </message>
    <message id="settings_export_format_json">
        <source>JSON</source>
        <translation>JSON</translation>
    </message>
    <message id="settings_export_format_pdf">
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message id="settings_export_not_allowed_title">
        <source>You are not allowed to export data. Contact your administrator.</source>
        <translation>You are not allowed to export data. Contact your administrator.</translation>
    </message>
    <message id="settings_export_not_allowed_text">
        <source>You are not authorized to export the data. Contact your administrator.</source>
        <translation>You are not authorized to export the data. Contact your administrator.</translation>
    </message>
    <message id="settings_rate_app">
        <source>Rate the application</source>
        <translation>Rate the application</translation>
    </message>
    <message id="settings_prevent_screenshots">
        <source>Prevent screenshots of Kelvaro</source>
        <translation>Prevent screenshots of Kelvaro</translation>
    </message>
    <message id="settings_release_notes">
        <source>Release notes</source>
        <translation>Release notes</translation>
    </message>
    <message id="settings_search_updates">
        <source>Search for updates</source>
        <translation>Search for updates</translation>
    </message>
    <message id="settings_screen_capture_prevented">
        <source>Screen capture deactivated.</source>
        <translation>Screen capture deactivated.</translation>
    </message>
    <message id="settings_screen_capture_allowed">
        <source>Screen capture temporarily allowed.</source>
        <translation>Screen capture temporarily allowed.</translation>
    </message>
    <message id="settings_screen_capture_duration_title">
        <source>Prevent screenshots of Kelvaro during:</source>
        <translation>Prevent screenshots of Kelvaro during:</translation>
    </message>
    <message id="settings_screen_capture_5_minutes">
        <source>5 minutes</source>
        <translation>5 minutes</translation>
    </message>
    <message id="settings_screen_capture_30_minutes">
        <source>30 minutes</source>
        <translation>30 minutes</translation>
    </message>
    <message id="settings_screen_capture_60_minutes">
        <source>60 minutes</source>
        <translation>60 minutes</translation>
    </message>
    <message id="vault_password_pro_explanation">
        <source>Your master password is used to encrypt your data. The stronger your master password, the safer your data will be.</source>
        <translation>Your master password is used to encrypt your data. The stronger your master password, the safer your data will be.</translation>
    </message>
    <message id="vault_password_perso_explanation">
        <source>To strengthen the security of your vault, we recommand you restrict its access by setting a password.

As a reminder, Kelvaro is already very secure by the simple fact that your data can only be read from your devices.</source>
        <translation>To strengthen the security of your vault, we recommand you restrict its access by setting a password.

As a reminder, Kelvaro is already very secure by the simple fact that your data can only be read from your devices.</translation>
    </message>
    <message id="vault_password_devices_warning">
        <source>Warning: the following devices use a different master password to that of this device! (When you change your master password, the change is not automatically applied to the other devices. This constraint stems from the Kelvaro security model.)</source>
        <translation>Warning: the following devices use a different master password to that of this device! (When you change your master password, the change is not automatically applied to the other devices. This constraint stems from the Kelvaro security model.)</translation>
    </message>
    <message id="vault_password_define">
        <source>Define a master password</source>
        <translation>Define a master password</translation>
    </message>
    <message id="vault_password_edit">
        <source>Edit master password</source>
        <translation>Edit master password</translation>
    </message>
    <message id="vault_password_remove">
        <source>Remove password locking</source>
        <translation>Remove password locking</translation>
    </message>
    <message id="vault_password_biometry">
        <source>Biometric authentication</source>
        <translation>Biometric authentication</translation>
    </message>
    <message id="vault_password_removal_title">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="vault_password_removal_text">
        <source>You are about to remove the password that is used to encrypt your data.
This decreases the protection of your data if your device is lost or stolen.
You should not do that if your device is not itself protected by a password.</source>
        <translation>You are about to remove the password that is used to encrypt your data.
This decreases the protection of your data if your device is lost or stolen.
You should not do that if your device is not itself protected by a password.</translation>
    </message>
    <message id="vault_password_continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="vault_password_auth_reason">
        <source>Please authenticate to perform this operation.</source>
        <translation>Please authenticate to perform this operation.</translation>
    </message>
    <message id="vault_password_prompt">
        <source>Type your master password to continue</source>
        <translation>Type your master password to continue</translation>
    </message>
    <message id="vault_password_removed">
        <source>Password removed</source>
        <translation>Password removed</translation>
    </message>
    <message id="vault_password_remove_failed">
        <source>Cannot remove password: %1</source>
        <translation>Cannot remove password: %1</translation>
    </message>
    <message id="vault_password_biometry_on">
        <source>Biometry activated</source>
        <translation>Biometry activated</translation>
    </message>
    <message id="vault_password_biometry_on_failed">
        <source>Cannot activate biometry</source>
        <translation>Cannot activate biometry</translation>
    </message>
    <message id="vault_password_biometry_off">
        <source>Biometry disabled</source>
        <translation>Biometry disabled</translation>
    </message>
    <message id="vault_password_biometry_off_failed">
        <source>Cannot disable biometry</source>
        <translation>Cannot disable biometry</translation>
    </message>
</context>
</TS>
