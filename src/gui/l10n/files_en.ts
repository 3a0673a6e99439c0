<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="file_problem_access_denied">
        <source>access to it is denied</source>
        <translation>access to it is denied</translation>
    </message>
    <message id="file_problem_folder">
        <source>it is a folder</source>
        <translation>it is a folder</translation>
    </message>
    <message id="file_problem_not_a_regular_file">
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
    <message id="file_problem_link">
        <source>it is a symbolic link</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message id="file_problem_too_large">
        <source>it is far too large</source>
        <translation>it is far too large</translation>
    </message>
    <message id="file_problem_no_space">
        <source>the disk is full</source>
        <translation>the disk is full</translation>
    </message>
    <message id="file_problem_other">
        <source>the system refuses it</source>
        <translation>the system refuses it</translation>
    </message>
    <message id="exception_unreadable_vault_file">
        <source>The file of this vault cannot be read: %1. Please contact our support.</source>
        <translation>The file of this vault cannot be read: %1. Please contact our support.</translation>
    </message>
    <message id="settings_unreadable">
        <source>The settings file cannot be read: %1. Default settings are used; at the next change of a setting it is kept aside and a new file is written.</source>
        <translation>The settings file cannot be read: %1. Default settings are used; at the next change of a setting it is kept aside and a new file is written.</translation>
    </message>
    <message id="settings_wrong_type">
        <source>The setting “%1” could not be read: it is back to its default.</source>
        <translation>The setting “%1” could not be read: it is back to its default.</translation>
    </message>
    <message id="exception_data_folder_in_use">
        <source>Kelvaro is already running with this data folder: use its window, or its icon in the notification area.</source>
        <translation>Kelvaro is already running with this data folder: use its window, or its icon in the notification area.</translation>
    </message>
    <message id="start_error_data_folder_no_location">
        <source>The system names no folder for the program's data.</source>
        <translation>The system names no folder for the program's data.</translation>
    </message>
    <message id="start_error_data_folder_not_a_folder">
        <source>The data folder cannot be used: a file stands in its place.</source>
        <translation>The data folder cannot be used: a file stands in its place.</translation>
    </message>
    <message id="start_error_data_folder_parent_not_writable">
        <source>The data folder cannot be created: its parent folder cannot be written to.</source>
        <translation>The data folder cannot be created: its parent folder cannot be written to.</translation>
    </message>
    <message id="start_error_data_folder_cannot_create">
        <source>The data folder cannot be created.</source>
        <translation>The data folder cannot be created.</translation>
    </message>
    <message id="start_error_file">
        <source>The file %1 of the data folder cannot be used: %2.</source>
        <translation>The file %1 of the data folder cannot be used: %2.</translation>
    </message>
    <message id="settings_damaged">
        <source>The settings file was damaged and has been repaired: the settings it no longer held are back to their defaults. Its damaged text is kept in %1.</source>
        <translation>The settings file was damaged and has been repaired: the settings it no longer held are back to their defaults. Its damaged text is kept in %1.</translation>
    </message>
    <message id="settings_wrong_type_of_vault">
        <source>The setting “%1” of the vault “%2” could not be read: it is back to its default.</source>
        <translation>The setting “%1” of the vault “%2” could not be read: it is back to its default.</translation>
    </message>
    <message id="setting_name_has_password">
        <source>Vault protected by a master password</source>
        <translation>Vault protected by a master password</translation>
    </message>
    <message id="setting_name_has_forced_backup_updates">
        <source>Backups refreshed with your trusted contacts</source>
        <translation>Backups refreshed with your trusted contacts</translation>
    </message>
    <message id="setting_name_uses_biometry">
        <source>Biometric authentication</source>
        <translation>Biometric authentication</translation>
    </message>
    <message id="setting_name_auto_lock_delay">
        <source>Auto-lock delay</source>
        <translation>Auto-lock delay</translation>
    </message>
    <message id="setting_name_auto_lock_delay_server_max">
        <source>Longest auto-lock delay allowed by your company</source>
        <translation>Longest auto-lock delay allowed by your company</translation>
    </message>
    <message id="setting_name_auto_lock_delay_server_default">
        <source>Auto-lock delay set by your company</source>
        <translation>Auto-lock delay set by your company</translation>
    </message>
    <message id="setting_name_autolock_with_session">
        <source>Automatically lock vault when session gets locked</source>
        <translation>Automatically lock vault when session gets locked</translation>
    </message>
    <message id="setting_name_secure_clipboard">
        <source>Automatically clear clipboard 45 seconds after a copy</source>
        <translation>Automatically clear clipboard 45 seconds after a copy</translation>
    </message>
    <message id="setting_name_folded_folders">
        <source>Folded folders</source>
        <translation>Folded folders</translation>
    </message>
    <message id="setting_name_app_rating">
        <source>Request to rate the application</source>
        <translation>Request to rate the application</translation>
    </message>
    <message id="setting_name_browser_extension_force_safe">
        <source>Safe set-up of the browser extensions</source>
        <translation>Safe set-up of the browser extensions</translation>
    </message>
    <message id="setting_name_browser_extension_quick_mode">
        <source>Browser extensions connected in quick mode</source>
        <translation>Browser extensions connected in quick mode</translation>
    </message>
    <message id="setting_name_window_geometry">
        <source>Size and position of the window</source>
        <translation>Size and position of the window</translation>
    </message>
</context>
</TS>
