<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="error_generic">
        <source>An error occured.</source>
        <translation>An error occured.</translation>
    </message>
    <message id="exception_server_internal_error">
        <source>The server encountered an internal error. Please try again later.</source>
        <translation>The server encountered an internal error. Please try again later.</translation>
    </message>
    <message id="exception_time_out_api">
        <source>The server did not answer in time. Please check your internet connection.</source>
        <translation>The server did not answer in time. Please check your internet connection.</translation>
    </message>
    <message id="exception_deprecated_app">
        <source>Your app is not up to date.</source>
        <translation>Your app is not up to date.</translation>
    </message>
    <message id="exception_unexpected_api_result">
        <source>Network error: %1</source>
        <translation>Network error: %1</translation>
    </message>
    <message id="exception_no_data_backup_for_this_contact">
        <source>This contact holds no backup of your data.</source>
        <translation>This contact holds no backup of your data.</translation>
    </message>
    <message id="exception_cannot_decrypt_backup_data">
        <source>The data backup could not be decrypted.</source>
        <translation>The data backup could not be decrypted.</translation>
    </message>
    <message id="exception_no_master_password_backup_for_this_contact">
        <source>This contact holds no backup of your master password.</source>
        <translation>This contact holds no backup of your master password.</translation>
    </message>
    <message id="exception_password_backup_failed">
        <source>The backup of your master password failed.</source>
        <translation>The backup of your master password failed.</translation>
    </message>
    <message id="exception_biometry_not_used">
        <source>Biometric unlocking is not enabled for this vault.</source>
        <translation>Biometric unlocking is not enabled for this vault.</translation>
    </message>
    <message id="exception_biometric_failed_decryption">
        <source>The biometric key could not decrypt your vault.</source>
        <translation>The biometric key could not decrypt your vault.</translation>
    </message>
    <message id="exception_biometric_ok_but_corrupt">
        <source>Biometric authentication succeeded but the stored key is corrupted.</source>
        <translation>Biometric authentication succeeded but the stored key is corrupted.</translation>
    </message>
    <message id="exception_biometric_cancelled_by_user">
        <source>Biometric authentication was cancelled.</source>
        <translation>Biometric authentication was cancelled.</translation>
    </message>
    <message id="exception_biometric_failed_auth">
        <source>Biometric authentication failed.</source>
        <translation>Biometric authentication failed.</translation>
    </message>
    <message id="exception_biometric_lockout">
        <source>Too many biometric attempts. Biometry is temporarily locked.</source>
        <translation>Too many biometric attempts. Biometry is temporarily locked.</translation>
    </message>
    <message id="exception_biometric_security_update_required">
        <source>A security update is required before biometry can be used.</source>
        <translation>A security update is required before biometry can be used.</translation>
    </message>
    <message id="exception_biometric_device_busy">
        <source>The biometric device is busy. Please try again.</source>
        <translation>The biometric device is busy. Please try again.</translation>
    </message>
    <message id="exception_biometric_missing_device">
        <source>No biometric device was found.</source>
        <translation>No biometric device was found.</translation>
    </message>
    <message id="exception_biometric_not_enrolled">
        <source>No biometric data is enrolled on this device.</source>
        <translation>No biometric data is enrolled on this device.</translation>
    </message>
    <message id="exception_biometric_disabled_by_policy">
        <source>Biometry is disabled by a security policy.</source>
        <translation>Biometry is disabled by a security policy.</translation>
    </message>
    <message id="exception_biometric_other">
        <source>Biometric authentication failed: %1</source>
        <translation>Biometric authentication failed: %1</translation>
    </message>
    <message id="exception_biometry_setup">
        <source>Biometric unlocking could not be set up.</source>
        <translation>Biometric unlocking could not be set up.</translation>
    </message>
    <message id="exception_connector_connection_refused">
        <source>Connection refused by partner: error %1.</source>
        <translation>Connection refused by partner: error %1.</translation>
    </message>
    <message id="exception_bad_crypto_format">
        <source>The format of the encrypted data was not the expected one. Please update your application.</source>
        <translation>The format of the encrypted data was not the expected one. Please update your application.</translation>
    </message>
    <message id="exception_csv_wrong_format">
        <source>Wrong CSV format: %1</source>
        <translation>Wrong CSV format: %1</translation>
    </message>
    <message id="exception_csv_empty">
        <source>The CSV file is empty.</source>
        <translation>The CSV file is empty.</translation>
    </message>
    <message id="exception_not_keepass_file">
        <source>This file is not a KeePass XML export.</source>
        <translation>This file is not a KeePass XML export.</translation>
    </message>
    <message id="exception_read_files_directory">
        <source>Cannot read the data storage folder (type 3). Please contact our support.</source>
        <translation>Cannot read the data storage folder (type 3). Please contact our support.</translation>
    </message>
    <message id="exception_pro_server_not_found">
        <source>Kelvaro PRO route not found.</source>
        <translation>Kelvaro PRO route not found.</translation>
    </message>
    <message id="exception_unauthorized_email_address">
        <source>Unauthorized email address.</source>
        <translation>Unauthorized email address.</translation>
    </message>
    <message id="exception_unauthorized_os">
        <source>You are not authorized to use your PRO vault on this platform.</source>
        <translation>You are not authorized to use your PRO vault on this platform.</translation>
    </message>
    <message id="exception_device_revoked">
        <source>Your device was revoked.</source>
        <translation>Your device was revoked.</translation>
    </message>
    <message id="exception_revoked_by_admin">
        <source>Your device was deactivated by an administrator.</source>
        <translation>Your device was deactivated by an administrator.</translation>
    </message>
    <message id="exception_new_email_address">
        <source>Your e-mail address has changed.</source>
        <translation>Your e-mail address has changed.</translation>
    </message>
    <message id="exception_pending_authorization">
        <source>Pending authorization.</source>
        <translation>Pending authorization.</translation>
    </message>
    <message id="exception_pending_admin_authorization">
        <source>Waiting for an administrator authorization.</source>
        <translation>Waiting for an administrator authorization.</translation>
    </message>
    <message id="exception_wrong_validation_code">
        <source>Wrong validation code.</source>
        <translation>Wrong validation code.</translation>
    </message>
    <message id="exception_expired_code">
        <source>Your code has expired.</source>
        <translation>Your code has expired.</translation>
    </message>
    <message id="exception_bad_device_challenge_response">
        <source>The private key of your device seems corrupted.</source>
        <translation>The private key of your device seems corrupted.</translation>
    </message>
    <message id="exception_auth_blocked">
        <source>Too many failed attempts. Please try again in %1s.</source>
        <translation>Too many failed attempts. Please try again in %1s.</translation>
    </message>
    <message id="exception_outdated_data">
        <source>Your data is outdated. Please synchronize and try again.</source>
        <translation>Your data is outdated. Please synchronize and try again.</translation>
    </message>
    <message id="exception_password_reset_not_yet_authorized">
        <source>Your password reset request has not been authorized yet.</source>
        <translation>Your password reset request has not been authorized yet.</translation>
    </message>
    <message id="exception_password_reset_not_found">
        <source>No password reset request was found.</source>
        <translation>No password reset request was found.</translation>
    </message>
    <message id="exception_password_reset_bad_token">
        <source>The password reset request is invalid.</source>
        <translation>The password reset request is invalid.</translation>
    </message>
    <message id="exception_password_reset_expired_token">
        <source>The password reset request has expired.</source>
        <translation>The password reset request has expired.</translation>
    </message>
    <message id="exception_shared_vault_access_denied">
        <source>Your access level in this shared vault does not allow this operation.</source>
        <translation>Your access level in this shared vault does not allow this operation.</translation>
    </message>
    <message id="exception_last_owner">
        <source>You are the last owner of this shared vault.</source>
        <translation>You are the last owner of this shared vault.</translation>
    </message>
    <message id="exception_unable_to_decrypt_pro_shared_vault">
        <source>Unable to decrypt shared vault %1.</source>
        <translation>Unable to decrypt shared vault %1.</translation>
    </message>
    <message id="exception_shared_vault_secret_key_decryption">
        <source>Error on the shared vault %1. An unauthorized person may be trying to access it.</source>
        <translation>Error on the shared vault %1. An unauthorized person may be trying to access it.</translation>
    </message>
    <message id="exception_forbidden_operation_when_offline">
        <source>This operation is forbidden when offline to avoid inconsistencies.</source>
        <translation>This operation is forbidden when offline to avoid inconsistencies.</translation>
    </message>
    <message id="exception_revoked_contact">
        <source>This trusted contact has been revoked.</source>
        <translation>This trusted contact has been revoked.</translation>
    </message>
    <message id="exception_pending_invitation">
        <source>This invitation is still pending.</source>
        <translation>This invitation is still pending.</translation>
    </message>
    <message id="exception_shared_vault_access_revoked">
        <source>Your access to this shared vault has been revoked.</source>
        <translation>Your access to this shared vault has been revoked.</translation>
    </message>
    <message id="exception_shared_vault_missing">
        <source>This shared vault no longer exists.</source>
        <translation>This shared vault no longer exists.</translation>
    </message>
    <message id="exception_contact_message_decryption">
        <source>Some objects sent by %1 could not be decrypted</source>
        <translation>Some objects sent by %1 could not be decrypted</translation>
    </message>
    <message id="exception_self_invitation">
        <source>You cannot be a trusted contact for yourself.</source>
        <translation>You cannot be a trusted contact for yourself.</translation>
    </message>
    <message id="exception_contact_invitation_revoked">
        <source>This invitation has been cancelled.</source>
        <translation>This invitation has been cancelled.</translation>
    </message>
    <message id="exception_incomplete_server_update">
        <source>The synchronization with the server is incomplete. Please try again.</source>
        <translation>The synchronization with the server is incomplete. Please try again.</translation>
    </message>
    <message id="exception_wrong_master_password">
        <source>Wrong master password.</source>
        <translation>Wrong master password.</translation>
    </message>
    <message id="exception_corrupted_vault_data">
        <source>Your data cannot be decrypted, it might be corrupted. Please contact our support.</source>
        <translation>Your data cannot be decrypted, it might be corrupted. Please contact our support.</translation>
    </message>
    <message id="exception_vault_locked">
        <source>This vault is locked.</source>
        <translation>This vault is locked.</translation>
    </message>
    <message id="exception_decryption">
        <source>The data could not be decrypted.</source>
        <translation>The data could not be decrypted.</translation>
    </message>
    <message id="exception_missing_vault_sync_id">
        <source>Your vault misses a technical id, please unlock it again.</source>
        <translation>Your vault misses a technical id, please unlock it again.</translation>
    </message>
    <message id="exception_move_shared_vault_inside_shared_vault">
        <source>Cannot move a shared folder to another shared folder</source>
        <translation>Cannot move a shared folder to another shared folder</translation>
    </message>
    <message id="exception_cannot_share_folder_containing_shared_folder">
        <source>A folder containing a shared folder cannot be shared.</source>
        <translation>A folder containing a shared folder cannot be shared.</translation>
    </message>
    <message id="exception_password_change_aborted">
        <source>The password was not set because your data backup could not be updated (maybe an internet connection error).</source>
        <translation>The password was not set because your data backup could not be updated (maybe an internet connection error).</translation>
    </message>
    <message id="exception_http_transport">
        <source>HttpTransportException: %1 request to %2 threw %3</source>
        <translation>HttpTransportException: %1 request to %2 threw %3</translation>
    </message>
    <message id="exception_physical_transfer_bad_id">
        <source>Incorrect code (first part)</source>
        <translation>Incorrect code (first part)</translation>
    </message>
    <message id="exception_physical_transfer_bad_code">
        <source>Invalid code</source>
        <translation>Invalid code</translation>
    </message>
    <message id="exception_physical_transfer_expired">
        <source>Expired code</source>
        <translation>Expired code</translation>
    </message>
    <message id="exception_physical_transfer_consumed">
        <source>This code has already been consumed</source>
        <translation>This code has already been consumed</translation>
    </message>
    <message id="exception_cannot_open_browser">
        <source>Error opening %1</source>
        <translation>Error opening %1</translation>
    </message>
    <message id="relative_time_moment">
        <source>a moment ago</source>
        <translation>a moment ago</translation>
    </message>
    <message id="relative_time_minute">
        <source>a minute ago</source>
        <translation>a minute ago</translation>
    </message>
    <message id="relative_time_minutes" numerus="yes">
        <source>%n minutes ago</source>
        <translation>
            <numerusform>%n minute ago</numerusform>
            <numerusform>%n minutes ago</numerusform>
        </translation>
    </message>
    <message id="relative_time_hour">
        <source>about an hour ago</source>
        <translation>about an hour ago</translation>
    </message>
    <message id="relative_time_hours" numerus="yes">
        <source>%n hours ago</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message id="relative_time_day">
        <source>a day ago</source>
        <translation>a day ago</translation>
    </message>
    <message id="relative_time_days" numerus="yes">
        <source>%n days ago</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
    <message id="relative_time_month">
        <source>about a month ago</source>
        <translation>about a month ago</translation>
    </message>
    <message id="relative_time_months" numerus="yes">
        <source>%n months ago</source>
        <translation>
            <numerusform>%n month ago</numerusform>
            <numerusform>%n months ago</numerusform>
        </translation>
    </message>
    <message id="relative_time_year">
        <source>about a year ago</source>
        <translation>about a year ago</translation>
    </message>
    <message id="relative_time_years" numerus="yes">
        <source>%n years ago</source>
        <translation>
            <numerusform>%n year ago</numerusform>
            <numerusform>%n years ago</numerusform>
        </translation>
    </message>
    <message id="folder_tree_root_folder">
        <source>Root folder</source>
        <translation>Root folder</translation>
    </message>
    <message id="pro_setup_bank_verification">
        <source>Verifying %1...</source>
        <translation>Verifying %1...</translation>
    </message>
    <message id="dialog_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="dialog_save">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="dialog_ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="dialog_delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="dialog_field_required">
        <source>This field is required</source>
        <translation>This field is required</translation>
    </message>
    <message id="folder_creation_dialog_name">
        <source>Folder name</source>
        <translation>Folder name</translation>
    </message>
    <message id="account_picker_title">
        <source>Select an account</source>
        <translation>Select an account</translation>
    </message>
    <message id="url_dialog_title">
        <source>Connect a new device</source>
        <translation>Connect a new device</translation>
    </message>
    <message id="url_dialog_body">
        <source>Scan this QR code or copy this URL on your new device.</source>
        <translation>Scan this QR code or copy this URL on your new device.</translation>
    </message>
    <message id="url_dialog_copy_label">
        <source>Url</source>
        <translation>Url</translation>
    </message>
    <message id="pdf_view_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="pdf_view_terms_title">
        <source>Terms and Conditions of Use</source>
        <translation>Terms and Conditions of Use</translation>
    </message>
    <message id="pdf_view_privacy_title">
        <source>Privacy policy</source>
        <translation>Privacy policy</translation>
    </message>
    <message id="pdf_view_download_failed">
        <source>The document could not be downloaded.</source>
        <translation>The document could not be downloaded.</translation>
    </message>
    <message id="pdf_view_retry">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="clipboard_button_tooltip">
        <source>Copy %1</source>
        <translation>Copy %1</translation>
    </message>
    <message id="clipboard_button_copied">
        <source>%1 copied to clipboard</source>
        <translation>%1 copied to clipboard</translation>
    </message>
    <message id="clipboard_button_failed">
        <source>Could not copy content to clipboard.</source>
        <translation>Could not copy content to clipboard.</translation>
    </message>
    <message id="obscure_button_show">
        <source>Show %1</source>
        <translation>Show %1</translation>
    </message>
    <message id="obscure_button_hide">
        <source>Hide %1</source>
        <translation>Hide %1</translation>
    </message>
    <message id="search_footer_hint">
        <source>Search in my list</source>
        <translation>Search in my list</translation>
    </message>
    <message id="search_footer_clear">
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message id="sync_button_offline">
        <source>No network connection</source>
        <translation>No network connection</translation>
    </message>
    <message id="sync_button_syncing">
        <source>Synchronising</source>
        <translation>Synchronising</translation>
    </message>
    <message id="sync_button_success">
        <source>Synchronised</source>
        <translation>Synchronised</translation>
    </message>
    <message id="sync_button_failure">
        <source>Retry synchronization</source>
        <translation>Retry synchronization</translation>
    </message>
    <message id="offline_warning_title">
        <source>!!! OFFLINE MODE !!!</source>
        <translation>!!! OFFLINE MODE !!!</translation>
    </message>
    <message id="offline_warning_body">
        <source>Your changes will NOT be saved if you lock your vault or quit the app before syncing.</source>
        <translation>Your changes will NOT be saved if you lock your vault or quit the app before syncing.</translation>
    </message>
    <message id="suggestion_row_previous">
        <source>Previous suggestions</source>
        <translation>Previous suggestions</translation>
    </message>
    <message id="suggestion_row_next">
        <source>More suggestions</source>
        <translation>More suggestions</translation>
    </message>
    <message id="qr_button_scan">
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message id="qr_button_unavailable">
        <source>Scanning a QR code is not available on this computer: type or paste the code.</source>
        <translation>Scanning a QR code is not available on this computer: type or paste the code.</translation>
    </message>
    <message id="qr_button_unavailable_address">
        <source>Scanning a QR code is not available on this computer: type or paste the address.</source>
        <translation>Scanning a QR code is not available on this computer: type or paste the address.</translation>
    </message>
    <message id="qr_code_unavailable">
        <source>The QR code cannot be shown.</source>
        <translation>The QR code cannot be shown.</translation>
    </message>
    <message id="add_field_button_label">
        <source>Add a field</source>
        <translation>Add a field</translation>
    </message>
    <message id="version_label">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="pro_vault_label">
        <source>PRO</source>
        <translation>PRO</translation>
    </message>
    <message id="strength_description_unknown">
        <source>The password strength could not be evaluated. Please contact us.</source>
        <translation>The password strength could not be evaluated. Please contact us.</translation>
    </message>
    <message id="strength_description_green">
        <source>The password associated with this account is strong and unique. That's perfect!</source>
        <translation>The password associated with this account is strong and unique. That's perfect!</translation>
    </message>
    <message id="strength_description_orange">
        <source>The password associated with this account is somewhat weak (but no reused). It would be better to change it.</source>
        <translation>The password associated with this account is somewhat weak (but no reused). It would be better to change it.</translation>
    </message>
    <message id="strength_description_orange_medium_and_duplicate">
        <source>The password associated with this account is somewhat weak and reused %1 times. It would be better to change it.</source>
        <translation>The password associated with this account is somewhat weak and reused %1 times. It would be better to change it.</translation>
    </message>
    <message id="strength_description_orange_strong_but_duplicate">
        <source>The password associated with this account is strong but reused %1 times. It would be better to change it.</source>
        <translation>The password associated with this account is strong but reused %1 times. It would be better to change it.</translation>
    </message>
    <message id="strength_description_red">
        <source>The password associated with this account is very weak (but not reused). We advise you to change it as soon as possible.</source>
        <translation>The password associated with this account is very weak (but not reused). We advise you to change it as soon as possible.</translation>
    </message>
    <message id="strength_description_red_weak_and_duplicate">
        <source>The password associated with this account is very weak and also reused %1 times. We advise you to change it as soon as possible.</source>
        <translation>The password associated with this account is very weak and also reused %1 times. We advise you to change it as soon as possible.</translation>
    </message>
    <message id="strength_description_red_medium_but_duplicate">
        <source>The password associated with this account is somewhat weak but reused %1 times. We advise you to change it as soon as possible.</source>
        <translation>The password associated with this account is somewhat weak but reused %1 times. We advise you to change it as soon as possible.</translation>
    </message>
    <message id="strength_description_red_strong_but_duplicate">
        <source>The password associated with this account is strong but reused %1 times. We advise you to change it as soon as possible.</source>
        <translation>The password associated with this account is strong but reused %1 times. We advise you to change it as soon as possible.</translation>
    </message>
    <message id="app_update_title_blocking">
        <source>Please update Kelvaro</source>
        <translation>Please update Kelvaro</translation>
    </message>
    <message id="app_update_title_available">
        <source>A new version of Kelvaro is available</source>
        <translation>A new version of Kelvaro is available</translation>
    </message>
    <message id="app_update_body_blocking">
        <source>This is mandatory for security and app quality reasons.</source>
        <translation>This is mandatory for security and app quality reasons.</translation>
    </message>
    <message id="app_update_body_recommended">
        <source>Updating is recommended for all users for security and app quality reasons.</source>
        <translation>Updating is recommended for all users for security and app quality reasons.</translation>
    </message>
    <message id="app_update_current_version">
        <source>Current version: </source>
        <translation>Current version: </translation>
    </message>
    <message id="app_update_expected_version">
        <source>Expected minimum version: </source>
        <translation>Expected minimum version: </translation>
    </message>
    <message id="app_update_later">
        <source>LATER</source>
        <translation>LATER</translation>
    </message>
    <message id="app_update_update">
        <source>UPDATE</source>
        <translation>UPDATE</translation>
    </message>
    <message id="emergency_more_information">
        <source>Click here for more information.</source>
        <translation>Click here for more information.</translation>
    </message>
    <message id="emergency_closed_title">
        <source>Urgent message</source>
        <translation>Urgent message</translation>
    </message>
    <message id="emergency_default_text">
        <source>The Kelvaro team is currently working on the resolution of an incident.</source>
        <translation>The Kelvaro team is currently working on the resolution of an incident.</translation>
    </message>
    <message id="emergency_expand">
        <source>Show the message</source>
        <translation>Show the message</translation>
    </message>
    <message id="emergency_collapse">
        <source>Hide the message</source>
        <translation>Hide the message</translation>
    </message>
    <message id="support_title">
        <source>Contact support</source>
        <translation>Contact support</translation>
    </message>
    <message id="support_new_prefilled_email">
        <source>New prefilled email</source>
        <translation>New prefilled email</translation>
    </message>
    <message id="support_logs_placeholder">
        <source>[Please copy the logs here]</source>
        <translation>[Please copy the logs here]</translation>
    </message>
    <message id="support_mail_subject">
        <source>About Kelvaro</source>
        <translation>About Kelvaro</translation>
    </message>
    <message id="support_no_mail_app">
        <source>You have no configured mail app.</source>
        <translation>You have no configured mail app.</translation>
    </message>
    <message id="support_or">
        <source>OR</source>
        <translation>OR</translation>
    </message>
    <message id="support_send_email_to">
        <source>Send an email to </source>
        <translation>Send an email to </translation>
    </message>
    <message id="support_add_context">
        <source>Add the context information:</source>
        <translation>Add the context information:</translation>
    </message>
    <message id="support_app_context">
        <source>App context</source>
        <translation>App context</translation>
    </message>
    <message id="support_join_logs">
        <source>Join the app's logs:</source>
        <translation>Join the app's logs:</translation>
    </message>
    <message id="support_copy_logs">
        <source>Copy app logs</source>
        <translation>Copy app logs</translation>
    </message>
    <message id="support_copy_failed">
        <source>Could not copy content to clipboard.</source>
        <translation>Could not copy content to clipboard.</translation>
    </message>
    <message id="support_logs_copied">
        <source>App logs copied to clipboard.</source>
        <translation>App logs copied to clipboard.</translation>
    </message>
    <message id="support_device_info_failed">
        <source>Unable to retrieve device info:
</source>
        <translation>Unable to retrieve device info:
</translation>
    </message>
    <message id="support_close">
        <source>CLOSE</source>
        <translation>CLOSE</translation>
    </message>
    <message id="global_settings_feedback_body">
        <source>Hello,
[Your message here]


%1


Here are the app's logs:

%2</source>
        <translation>Hello,
[Your message here]


%1


Here are the app's logs:

%2</translation>
    </message>
    <message id="rating_title_perso">
        <source>Kelvaro is free.
Could you help us in return by rating the app?</source>
        <translation>Kelvaro is free.
Could you help us in return by rating the app?</translation>
    </message>
    <message id="rating_title_pro">
        <source>Help Kelvaro to get known by rating the app?</source>
        <translation>Help Kelvaro to get known by rating the app?</translation>
    </message>
    <message id="rating_later">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="rating_rate">
        <source>Rate in Microsoft Store</source>
        <translation>Rate in Microsoft Store</translation>
    </message>
    <message id="vault_list_welcome">
        <source>Welcome to Kelvaro, the password vault for teams and families.</source>
        <translation>Welcome to Kelvaro, the password vault for teams and families.</translation>
    </message>
    <message id="vault_list_add_vault">
        <source>Add a vault</source>
        <translation>Add a vault</translation>
    </message>
    <message id="vault_list_browser_extension_tooltip">
        <source>Browser extension setups</source>
        <translation>Browser extension setups</translation>
    </message>
    <message id="vault_list_settings_tooltip">
        <source>Access global settings</source>
        <translation>Access global settings</translation>
    </message>
    <message id="vault_list_menu_delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="vault_list_delete_perso_title">
        <source>Remove this vault?</source>
        <translation>Remove this vault?</translation>
    </message>
    <message id="vault_list_delete_perso_text">
        <source>Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever.</source>
        <translation>Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever.</translation>
    </message>
    <message id="vault_list_delete_pro_title">
        <source>Delete vault on this device</source>
        <translation>Delete vault on this device</translation>
    </message>
    <message id="vault_list_delete_pro_text">
        <source>You will loose the ability to use the password forgotten procedure if this is your last authorized device.</source>
        <translation>You will loose the ability to use the password forgotten procedure if this is your last authorized device.</translation>
    </message>
    <message id="vault_list_delete_failed">
        <source>The vault deletion failed</source>
        <translation>The vault deletion failed</translation>
    </message>
    <message id="unlock_biometric_prompt">
        <source>Unlock vault</source>
        <translation>Unlock vault</translation>
    </message>
    <message id="unlock_biometric_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="unlock_password_message">
        <source>Type your master password to continue</source>
        <translation>Type your master password to continue</translation>
    </message>
    <message id="unlock_password_forgotten">
        <source>Forgotten password</source>
        <translation>Forgotten password</translation>
    </message>
    <message id="unlock_password_continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="unlock_password_wrong">
        <source>Wrong password</source>
        <translation>Wrong password</translation>
    </message>
    <message id="unlock_password_too_many_attempts">
        <source>Too many attempts, retry in </source>
        <translation>Too many attempts, retry in </translation>
    </message>
    <message id="unlock_error_pending_admin_authorization">
        <source>Waiting for an administrator authorization.</source>
        <translation>Waiting for an administrator authorization.</translation>
    </message>
    <message id="unlock_error_deactivated_by_admin">
        <source>Your device was deactivated by an administrator.</source>
        <translation>Your device was deactivated by an administrator.</translation>
    </message>
    <message id="unlock_error_device_revoked">
        <source>Your device was revoked.</source>
        <translation>Your device was revoked.</translation>
    </message>
    <message id="unlock_error_connection_issue">
        <source>You have no internet connection.</source>
        <translation>You have no internet connection.</translation>
    </message>
    <message id="unlock_error_outdated_biometric_password">
        <source>Biometric setup is outdated, please use your password to reconfigure.</source>
        <translation>Biometric setup is outdated, please use your password to reconfigure.</translation>
    </message>
    <message id="unlock_error_outdated_biometric_password_temporized">
        <source>Biometric setup outdated, your vault is temporarily blocked. Please retry in a few minutes.</source>
        <translation>Biometric setup outdated, your vault is temporarily blocked. Please retry in a few minutes.</translation>
    </message>
    <message id="unlock_error_unknown">
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message id="master_password_choose_title">
        <source>Choose a master password</source>
        <translation>Choose a master password</translation>
    </message>
    <message id="master_password_proposal_heading">
        <source>You could take inspiration from this passphrase:</source>
        <translation>You could take inspiration from this passphrase:</translation>
    </message>
    <message id="master_password_regenerate">
        <source>Regenerate</source>
        <translation>Regenerate</translation>
    </message>
    <message id="master_password_rule_pro">
        <source>Password should contain at least 12 characters, 1 lowercase, 1 uppercase, 1 digit and 1 special character.</source>
        <translation>Password should contain at least 12 characters, 1 lowercase, 1 uppercase, 1 digit and 1 special character.</translation>
    </message>
    <message id="master_password_field_label">
        <source>Your vault&apos;s password</source>
        <translation>Your vault&apos;s password</translation>
    </message>
    <message id="master_password_repeat_label">
        <source>Repeat password</source>
        <translation>Repeat password</translation>
    </message>
    <message id="master_password_mismatch">
        <source>The entered passwords are different</source>
        <translation>The entered passwords are different</translation>
    </message>
    <message id="master_password_submit">
        <source>I will not forget this password</source>
        <translation>I will not forget this password</translation>
    </message>
    <message id="create_vault_heading">
        <source>Vault setup</source>
        <translation>Vault setup</translation>
    </message>
    <message id="create_vault_personal_title">
        <source>PERSONAL vault</source>
        <translation>PERSONAL vault</translation>
    </message>
    <message id="create_vault_personal_description">
        <source>Free of charge and with no registration required, the PERSONAL vault stores your data on your devices.
You can synchronise your vault on all your devices thanks to an end-to-end encrypted cloud system that is totally inviolable and completely confidential. By design, not even Kelvaro employees can decrypt it.</source>
        <translation>Free of charge and with no registration required, the PERSONAL vault stores your data on your devices.
You can synchronise your vault on all your devices thanks to an end-to-end encrypted cloud system that is totally inviolable and completely confidential. By design, not even Kelvaro employees can decrypt it.</translation>
    </message>
    <message id="create_vault_pro_title">
        <source>PRO vault</source>
        <translation>PRO vault</translation>
    </message>
    <message id="create_vault_pro_description">
        <source>Administered and monitored by your employer, this vault is intended for corporate use. Your data remains private and extremely secure, but your employer can see statistics on your usage to better support you.</source>
        <translation>Administered and monitored by your employer, this vault is intended for corporate use. Your data remains private and extremely secure, but your employer can see statistics on your usage to better support you.</translation>
    </message>
    <message id="create_vault_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="create_vault_continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="create_vault_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="create_vault_pro_dns_failed">
        <source>This URL cannot be resolved (failed DNS lookup).</source>
        <translation>This URL cannot be resolved (failed DNS lookup).</translation>
    </message>
    <message id="create_vault_pro_not_registered">
        <source>This URL is not registered with Kelvaro and is therefore not authorized.</source>
        <translation>This URL is not registered with Kelvaro and is therefore not authorized.</translation>
    </message>
    <message id="create_perso_vault_new_heading">
        <source>New to Kelvaro</source>
        <translation>New to Kelvaro</translation>
    </message>
    <message id="create_perso_vault_virgin">
        <source>Create a new virgin vault</source>
        <translation>Create a new virgin vault</translation>
    </message>
    <message id="create_perso_vault_existing_heading">
        <source>Already Kelvaroer</source>
        <translation>Already Kelvaroer</translation>
    </message>
    <message id="create_perso_vault_sync">
        <source>Synchronize my existing vault from another device</source>
        <translation>Synchronize my existing vault from another device</translation>
    </message>
    <message id="create_perso_vault_recover">
        <source>Recover my vault that was backed up at one of my trusted contacts</source>
        <translation>Recover my vault that was backed up at one of my trusted contacts</translation>
    </message>
    <message id="create_virgin_vault_name_label">
        <source>Name of your vault</source>
        <translation>Name of your vault</translation>
    </message>
    <message id="create_virgin_vault_name_hint">
        <source>Eg. John</source>
        <translation>Eg. John</translation>
    </message>
    <message id="create_virgin_vault_terms_prefix">
        <source>I agree to the </source>
        <translation>I agree to the </translation>
    </message>
    <message id="create_virgin_vault_terms_link">
        <source>terms and conditions of use</source>
        <translation>terms and conditions of use</translation>
    </message>
    <message id="create_virgin_vault_finish">
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message id="vault_name_already_in_use_exception">
        <source>Name &quot;%1&quot; is already used.</source>
        <translation>Name &quot;%1&quot; is already used.</translation>
    </message>
    <message id="vault_created">
        <source>Vault %1 created</source>
        <translation>Vault %1 created</translation>
    </message>
    <message id="choose_vault_to_unlock_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="choose_vault_to_unlock_totp">
        <source>Choose the vault in which to add this TOTP code.</source>
        <translation>Choose the vault in which to add this TOTP code.</translation>
    </message>
    <message id="choose_vault_to_unlock_connector">
        <source>Choose the vault associated with this connection / in which to import this connection.</source>
        <translation>Choose the vault associated with this connection / in which to import this connection.</translation>
    </message>
    <message id="choose_vault_to_unlock_contact">
        <source>Choose the vault in which to add this contact.</source>
        <translation>Choose the vault in which to add this contact.</translation>
    </message>
    <message id="account_form_creation_title">
        <source>New account</source>
        <translation>New account</translation>
    </message>
    <message id="account_form_edition_title">
        <source>Account edition</source>
        <translation>Account edition</translation>
    </message>
    <message id="account_form_title_label">
        <source>Account title</source>
        <translation>Account title</translation>
    </message>
    <message id="account_form_title_hint">
        <source>Website name</source>
        <translation>Website name</translation>
    </message>
    <message id="account_form_login_label">
        <source>Login/email for this website</source>
        <translation>Login/email for this website</translation>
    </message>
    <message id="account_form_login_hint">
        <source>john.doe@example.com</source>
        <translation>john.doe@example.com</translation>
    </message>
    <message id="account_form_password_label">
        <source>Password for this website</source>
        <translation>Password for this website</translation>
    </message>
    <message id="account_form_generate_password">
        <source>Generate password</source>
        <translation>Generate password</translation>
    </message>
    <message id="account_form_suggestions_heading">
        <source>Suggestions :</source>
        <translation>Suggestions :</translation>
    </message>
    <message id="account_form_totp_label">
        <source>TOTP code</source>
        <translation>TOTP code</translation>
    </message>
    <message id="account_form_totp_delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="account_form_totp_deletion_title">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="account_form_totp_deletion_text">
        <source>You are about to delete a TOTP key. If you continue, you may be locked out of your account forever. You should first remove the second factor TOTP authentication in this website account preferences. Deleting a TOTP key cannot be undone.</source>
        <translation>You are about to delete a TOTP key. If you continue, you may be locked out of your account forever. You should first remove the second factor TOTP authentication in this website account preferences. Deleting a TOTP key cannot be undone.</translation>
    </message>
    <message id="account_form_url_label">
        <source>Website address (URL)</source>
        <translation>Website address (URL)</translation>
    </message>
    <message id="account_form_url_hint">
        <source>https://www.example.com</source>
        <translation>https://www.example.com</translation>
    </message>
    <message id="account_form_folder_label">
        <source>Create in folder</source>
        <translation>Create in folder</translation>
    </message>
    <message id="account_form_note">
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message id="account_form_add_url">
        <source>Url</source>
        <translation>Url</translation>
    </message>
    <message id="account_form_add_totp">
        <source>TOTP</source>
        <translation>TOTP</translation>
    </message>
    <message id="account_form_several_empty_urls">
        <source>Cannot have several empty urls.</source>
        <translation>Cannot have several empty urls.</translation>
    </message>
    <message id="account_form_invalid_url">
        <source>Invalid url</source>
        <translation>Invalid url</translation>
    </message>
    <message id="account_form_created">
        <source>Account created</source>
        <translation>Account created</translation>
    </message>
    <message id="account_form_edited">
        <source>Account edited</source>
        <translation>Account edited</translation>
    </message>
    <message id="generator_title">
        <source>Password generator</source>
        <translation>Password generator</translation>
    </message>
    <message id="generator_regenerate">
        <source>Regenerate</source>
        <translation>Regenerate</translation>
    </message>
    <message id="generator_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="generator_with_special_title">
        <source>With special characters</source>
        <translation>With special characters</translation>
    </message>
    <message id="generator_with_special_recommendation">
        <source>12 characters minimum recommended</source>
        <translation>12 characters minimum recommended</translation>
    </message>
    <message id="generator_without_special_title">
        <source>Without special characters</source>
        <translation>Without special characters</translation>
    </message>
    <message id="generator_without_special_recommendation">
        <source>13 characters minimum recommended</source>
        <translation>13 characters minimum recommended</translation>
    </message>
    <message id="generator_pin_title">
        <source>Numeric pin</source>
        <translation>Numeric pin</translation>
    </message>
    <message id="generator_easy_title">
        <source>Easy to remember</source>
        <translation>Easy to remember</translation>
    </message>
    <message id="generator_easy_recommendation">
        <source>6 words minimum recommended (length 10 on the slider)</source>
        <translation>6 words minimum recommended (length 10 on the slider)</translation>
    </message>
    <message id="generator_length_title">
        <source>Customize length</source>
        <translation>Customize length</translation>
    </message>
    <message id="generator_password_label">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="vault_tab_credentials">
        <source>Credentials</source>
        <translation>Credentials</translation>
    </message>
    <message id="vault_tab_payment">
        <source>Payment</source>
        <translation>Payment</translation>
    </message>
    <message id="vault_tab_devices">
        <source>Synchronized devices</source>
        <translation>Synchronized devices</translation>
    </message>
    <message id="vault_tab_contacts">
        <source>Trusted contacts</source>
        <translation>Trusted contacts</translation>
    </message>
    <message id="vault_screen_browser_extension_tooltip">
        <source>Browser extension setups</source>
        <translation>Browser extension setups</translation>
    </message>
    <message id="vault_screen_settings_tooltip">
        <source>Access settings</source>
        <translation>Access settings</translation>
    </message>
    <message id="vault_screen_lock_tooltip">
        <source>Lock vault</source>
        <translation>Lock vault</translation>
    </message>
    <message id="vault_screen_password_prompt_title">
        <source>Password locking</source>
        <translation>Password locking</translation>
    </message>
    <message id="vault_screen_password_prompt_text">
        <source>To strengthen the security of your vault, we recommend you restrict its access by setting a password.</source>
        <translation>To strengthen the security of your vault, we recommend you restrict its access by setting a password.</translation>
    </message>
    <message id="vault_screen_password_prompt_later">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="vault_screen_password_prompt_define">
        <source>Define a master password</source>
        <translation>Define a master password</translation>
    </message>
    <message id="master_password_too_many_attempts">
        <source>Too many attempts, retry in %1</source>
        <translation>Too many attempts, retry in %1</translation>
    </message>
    <message id="account_tile_login_title">
        <source>Login/email for this website</source>
        <translation>Login/email for this website</translation>
    </message>
    <message id="account_tile_password_title">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="account_tile_password_label">
        <source>password</source>
        <translation>password</translation>
    </message>
    <message id="account_tile_history_title">
        <source>Password history</source>
        <translation>Password history</translation>
    </message>
    <message id="account_tile_url_title">
        <source>Url</source>
        <translation>Url</translation>
    </message>
    <message id="account_tile_open_url_tooltip">
        <source>Open this url in browser</source>
        <translation>Open this url in browser</translation>
    </message>
    <message id="account_tile_note_title">
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message id="account_tile_see_note">
        <source>See the note</source>
        <translation>See the note</translation>
    </message>
    <message id="account_tile_note_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="account_tile_totp_title">
        <source>TOTP code</source>
        <translation>TOTP code</translation>
    </message>
    <message id="account_tile_totp_generate">
        <source>Generate a TOTP code</source>
        <translation>Generate a TOTP code</translation>
    </message>
    <message id="account_tile_forbidden">
        <source>Forbidden access.</source>
        <translation>Forbidden access.</translation>
    </message>
    <message id="account_tile_insecure_title">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="account_tile_insecure_text">
        <source>You are about to open a web address containing sensitive information with an insecure protocol. Do you want to continue ?</source>
        <translation>You are about to open a web address containing sensitive information with an insecure protocol. Do you want to continue ?</translation>
    </message>
    <message id="account_tile_insecure_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="account_tile_insecure_proceed">
        <source>Proceed</source>
        <translation>Proceed</translation>
    </message>
    <message id="account_tile_restore_tooltip">
        <source>Restore password</source>
        <translation>Restore password</translation>
    </message>
    <message id="account_tile_restored">
        <source>Account edited</source>
        <translation>Account edited</translation>
    </message>
    <message id="account_tile_history_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="credentials_empty">
        <source>Save your credentials for each website: internet address of the website as well as the corresponding identifier and password ; easily access them as many times as you need without ever getting it wrong again.</source>
        <translation>Save your credentials for each website: internet address of the website as well as the corresponding identifier and password ; easily access them as many times as you need without ever getting it wrong again.</translation>
    </message>
    <message id="credentials_no_match">
        <source>No element matches your search</source>
        <translation>No element matches your search</translation>
    </message>
    <message id="credentials_filters_title">
        <source>Advanced search &amp; filters</source>
        <translation>Advanced search &amp; filters</translation>
    </message>
    <message id="credentials_add_account">
        <source>Add an account</source>
        <translation>Add an account</translation>
    </message>
    <message id="credentials_add_secure_code">
        <source>Add a secure code</source>
        <translation>Add a secure code</translation>
    </message>
    <message id="credentials_add_folder">
        <source>Add a folder</source>
        <translation>Add a folder</translation>
    </message>
    <message id="credentials_add_shared_folder">
        <source>Create a shared folder</source>
        <translation>Create a shared folder</translation>
    </message>
    <message id="credentials_import">
        <source>Import a list of credentials (.csv, .xml)</source>
        <translation>Import a list of credentials (.csv, .xml)</translation>
    </message>
    <message id="credentials_folder_created">
        <source>Folder created</source>
        <translation>Folder created</translation>
    </message>
    <message id="credentials_folder_creation_failed">
        <source>Cannot create folder</source>
        <translation>Cannot create folder</translation>
    </message>
    <message id="credentials_pro_shared_folder_name">
        <source>Shared folder name</source>
        <translation>Shared folder name</translation>
    </message>
    <message id="credentials_shared_folder_created">
        <source>Shared vault created</source>
        <translation>Shared vault created</translation>
    </message>
    <message id="credentials_expand_all">
        <source>Expand all</source>
        <translation>Expand all</translation>
    </message>
    <message id="credentials_collapse_all">
        <source>Collapse all</source>
        <translation>Collapse all</translation>
    </message>
    <message id="shield_stats_weak_none">
        <source>No weak password</source>
        <translation>No weak password</translation>
    </message>
    <message id="shield_stats_medium_none">
        <source>No medium password</source>
        <translation>No medium password</translation>
    </message>
    <message id="shield_stats_strong_none">
        <source>No strong password</source>
        <translation>No strong password</translation>
    </message>
    <message id="shield_stats_weak" numerus="yes">
        <source>%n weak passwords</source>
        <translation>
            <numerusform>%n weak password</numerusform>
            <numerusform>%n weak passwords</numerusform>
        </translation>
    </message>
    <message id="shield_stats_medium" numerus="yes">
        <source>%n medium passwords</source>
        <translation>
            <numerusform>%n medium password</numerusform>
            <numerusform>%n medium passwords</numerusform>
        </translation>
    </message>
    <message id="shield_stats_strong" numerus="yes">
        <source>%n strong passwords</source>
        <translation>
            <numerusform>%n strong password</numerusform>
            <numerusform>%n strong passwords</numerusform>
        </translation>
    </message>
    <message id="filter_hide_root">
        <source>Hide items located in the root folder</source>
        <translation>Hide items located in the root folder</translation>
    </message>
    <message id="filter_header_which_are">
        <source>Only show items which are</source>
        <translation>Only show items which are</translation>
    </message>
    <message id="filter_not_shared">
        <source>not shared</source>
        <translation>not shared</translation>
    </message>
    <message id="filter_shared">
        <source>shared</source>
        <translation>shared</translation>
    </message>
    <message id="filter_header_type">
        <source>Only show items of type</source>
        <translation>Only show items of type</translation>
    </message>
    <message id="filter_internet_account">
        <source>internet account</source>
        <translation>internet account</translation>
    </message>
    <message id="show_weak_passwords">
        <source>... having a weak password (%1)</source>
        <translation>... having a weak password (%1)</translation>
    </message>
    <message id="show_very_weak_passwords">
        <source>... having a very weak password  (%1)</source>
        <translation>... having a very weak password  (%1)</translation>
    </message>
    <message id="filter_secret_code">
        <source>secret code</source>
        <translation>secret code</translation>
    </message>
    <message id="filter_header_search_fields">
        <source>Search fields</source>
        <translation>Search fields</translation>
    </message>
    <message id="filter_search_logins">
        <source>Pseudo/email</source>
        <translation>Pseudo/email</translation>
    </message>
    <message id="filter_search_notes">
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message id="filter_search_folder_names">
        <source>Folder title</source>
        <translation>Folder title</translation>
    </message>
    <message id="filter_search_credential_names">
        <source>Credential title</source>
        <translation>Credential title</translation>
    </message>
    <message id="filter_search_url_origins">
        <source>Url&apos;s domain name</source>
        <translation>Url&apos;s domain name</translation>
    </message>
    <message id="filter_header_tree">
        <source>Search by tree structure</source>
        <translation>Search by tree structure</translation>
    </message>
    <message id="filter_tree_explanation">
        <source>Use / in the search to search a certain tree structure.&#10;For example, ‘/folder/subfolder/facebook’ searches for accounts or folders matching ‘facebook’ that are direct children of a folder matching ‘subfolder’, itself a direct child of a folder matching ‘folder’ at the root.</source>
        <translation>Use / in the search to search a certain tree structure.&#10;For example, ‘/folder/subfolder/facebook’ searches for accounts or folders matching ‘facebook’ that are direct children of a folder matching ‘subfolder’, itself a direct child of a folder matching ‘folder’ at the root.</translation>
    </message>
    <message id="filter_scroll_down">
        <source>Scroll down</source>
        <translation>Scroll down</translation>
    </message>
    <message id="filter_reset">
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message id="credential_accesses_manage">
        <source>Manage access</source>
        <translation>Manage access</translation>
    </message>
    <message id="credential_accesses_see">
        <source>See accesses</source>
        <translation>See accesses</translation>
    </message>
    <message id="credential_shared_mark">
        <source>Shared</source>
        <translation>Shared</translation>
    </message>
    <message id="credential_menu_edit">
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message id="credential_menu_move">
        <source>Move to folder</source>
        <translation>Move to folder</translation>
    </message>
    <message id="credential_menu_select">
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message id="credential_menu_unselect">
        <source>Unselect</source>
        <translation>Unselect</translation>
    </message>
    <message id="credential_menu_share">
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message id="credential_menu_delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="credential_moved_code">
        <source>Secure code moved</source>
        <translation>Secure code moved</translation>
    </message>
    <message id="credential_moved_account">
        <source>Account moved</source>
        <translation>Account moved</translation>
    </message>
    <message id="credential_move_failed_code">
        <source>Cannot move code</source>
        <translation>Cannot move code</translation>
    </message>
    <message id="credential_move_failed_account">
        <source>Cannot move account</source>
        <translation>Cannot move account</translation>
    </message>
    <message id="credential_move_no_write_access">
        <source>You do not have write access to this shared vault</source>
        <translation>You do not have write access to this shared vault</translation>
    </message>
    <message id="credential_share_confirm">
        <source>Are you sure you want to share this credential?</source>
        <translation>Are you sure you want to share this credential?</translation>
    </message>
    <message id="credential_share_display_name">
        <source>Your name to display for this shared credential</source>
        <translation>Your name to display for this shared credential</translation>
    </message>
    <message id="credential_shared">
        <source>Credential successfully shared</source>
        <translation>Credential successfully shared</translation>
    </message>
    <message id="credential_share_failed">
        <source>Cannot share credential</source>
        <translation>Cannot share credential</translation>
    </message>
    <message id="credential_delete_forbidden_title">
        <source>Deletion forbidden</source>
        <translation>Deletion forbidden</translation>
    </message>
    <message id="credential_delete_forbidden_text">
        <source>You cannot delete an internet account with a TOTP key. You must manually remove the TOTP key before.</source>
        <translation>You cannot delete an internet account with a TOTP key. You must manually remove the TOTP key before.</translation>
    </message>
    <message id="credential_delete_confirm">
        <source>Delete this item?</source>
        <translation>Delete this item?</translation>
    </message>
    <message id="credential_deleted">
        <source>Credential deleted</source>
        <translation>Credential deleted</translation>
    </message>
    <message id="credential_delete_failed">
        <source>Cannot delete this credential</source>
        <translation>Cannot delete this credential</translation>
    </message>
    <message id="connector_deletion_pending">
        <source>The account deletion on the website is in process. This item will be deleted from you vault soon.</source>
        <translation>The account deletion on the website is in process. This item will be deleted from you vault soon.</translation>
    </message>
    <message id="connector_deletion_refused">
        <source>The account deletion on the website was refused. Please contact your site administrator.</source>
        <translation>The account deletion on the website was refused. Please contact your site administrator.</translation>
    </message>
    <message id="connector_deletion_cancelled">
        <source>The account deletion on the website was cancelled. Please contact your site administrator.</source>
        <translation>The account deletion on the website was cancelled. Please contact your site administrator.</translation>
    </message>
    <message id="connector_deletion_failed_text">
        <source>The account deletion on the website failed.</source>
        <translation>The account deletion on the website failed.</translation>
    </message>
    <message id="connector_deletion_failed_warning">
        <source>Do you want to force the deletion of this item in your vault anyway? Your account will not be deleted on the website itself.</source>
        <translation>Do you want to force the deletion of this item in your vault anyway? Your account will not be deleted on the website itself.</translation>
    </message>
    <message id="connector_deletion_force">
        <source>Force deletion</source>
        <translation>Force deletion</translation>
    </message>
    <message id="connector_deletion_keep">
        <source>Do not delete</source>
        <translation>Do not delete</translation>
    </message>
    <message id="folder_menu_rename">
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message id="folder_rename_label">
        <source>Folder name</source>
        <translation>Folder name</translation>
    </message>
    <message id="folder_renamed">
        <source>Folder edited</source>
        <translation>Folder edited</translation>
    </message>
    <message id="folder_rename_failed">
        <source>Cannot rename this folder</source>
        <translation>Cannot rename this folder</translation>
    </message>
    <message id="folder_moved">
        <source>Folder moved</source>
        <translation>Folder moved</translation>
    </message>
    <message id="folder_move_failed">
        <source>Cannot move this folder</source>
        <translation>Cannot move this folder</translation>
    </message>
    <message id="folder_move_out_refused">
        <source>You cannot move elements out of this this shared vault</source>
        <translation>You cannot move elements out of this this shared vault</translation>
    </message>
    <message id="share_folder">
        <source>Share folder &quot;%1&quot;?</source>
        <translation>Share folder &quot;%1&quot;?</translation>
    </message>
    <message id="folder_share_display_name">
        <source>Your name to display in the shared folder</source>
        <translation>Your name to display in the shared folder</translation>
    </message>
    <message id="folder_shared">
        <source>Folder is now shareable</source>
        <translation>Folder is now shareable</translation>
    </message>
    <message id="folder_delete_forbidden_text">
        <source>This folder contains an internet account with a TOTP key, which you cannot delete. You must manually remove the TOTP key before.</source>
        <translation>This folder contains an internet account with a TOTP key, which you cannot delete. You must manually remove the TOTP key before.</translation>
    </message>
    <message id="folder_delete_confirm_title">
        <source>Delete this folder?</source>
        <translation>Delete this folder?</translation>
    </message>
    <message id="folder_delete_confirm_text">
        <source>All the associated data will be deleted forever</source>
        <translation>All the associated data will be deleted forever</translation>
    </message>
    <message id="folder_deleted">
        <source>Folder and associated data deleted</source>
        <translation>Folder and associated data deleted</translation>
    </message>
    <message id="folder_delete_failed">
        <source>Cannot delete this folder</source>
        <translation>Cannot delete this folder</translation>
    </message>
    <message id="folder_picker_title">
        <source>Pick a folder</source>
        <translation>Pick a folder</translation>
    </message>
    <message id="pick_folder">
        <source>Pick folder &quot;%1&quot;?</source>
        <translation>Pick folder &quot;%1&quot;?</translation>
    </message>
    <message id="folder_picker_unusable">
        <source>Not available for this move</source>
        <translation>Not available for this move</translation>
    </message>
    <message id="folder_picker_field_label">
        <source>Create in folder</source>
        <translation>Create in folder</translation>
    </message>
</context>
</TS>
