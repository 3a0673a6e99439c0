<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="contacts_explanation">
        <source>This page displays your trusted contacts.

You can share secrets with them securely, and you can nominate them to help you recover your data if you've lost all your devices, or to help you recover your master password if you've forgotten it.

Please note that if you lose all your devices and also have forgotten your master password, your data will no longer be decryptable.</source>
        <translation>This page displays your trusted contacts.

You can share secrets with them securely, and you can nominate them to help you recover your data if you've lost all your devices, or to help you recover your master password if you've forgotten it.

Please note that if you lose all your devices and also have forgotten your master password, your data will no longer be decryptable.</translation>
    </message>
    <message id="contacts_data_warning">
        <source>DANGER! You have not set up a backup of your vault with a trusted contact. If you lose all your devices, your data will be lost.</source>
        <translation>DANGER! You have not set up a backup of your vault with a trusted contact. If you lose all your devices, your data will be lost.</translation>
    </message>
    <message id="contacts_password_warning">
        <source>DANGER! You have not set up a backup of your master password with a trusted contact. You will not be able to use the forgotten password procedure. Go to "menu" &gt; "Vault's password &amp; biometry" to active the backup.</source>
        <translation>DANGER! You have not set up a backup of your master password with a trusted contact. You will not be able to use the forgotten password procedure. Go to "menu" &gt; "Vault's password &amp; biometry" to active the backup.</translation>
    </message>
    <message id="contacts_empty">
        <source>No trusted contacts.</source>
        <translation>No trusted contacts.</translation>
    </message>
    <message id="contacts_add_scan">
        <source>Scan an invitation code</source>
        <translation>Scan an invitation code</translation>
    </message>
    <message id="contacts_add_generate">
        <source>Generate an invitation</source>
        <translation>Generate an invitation</translation>
    </message>
    <message id="contacts_my_data">
        <source>My data</source>
        <translation>My data</translation>
    </message>
    <message id="contacts_my_data_backup">
        <source>My data backup</source>
        <translation>My data backup</translation>
    </message>
    <message id="contacts_my_password_backup">
        <source>My master password backup</source>
        <translation>My master password backup</translation>
    </message>
    <message id="contacts_my_contacts_data">
        <source>My contact's data</source>
        <translation>My contact's data</translation>
    </message>
    <message id="contacts_their_data_backup">
        <source>Their data backup</source>
        <translation>Their data backup</translation>
    </message>
    <message id="contacts_their_password_backup">
        <source>Their master password backup</source>
        <translation>Their master password backup</translation>
    </message>
    <message id="contacts_pending">
        <source>Invitation pending</source>
        <translation>Invitation pending</translation>
    </message>
    <message id="contacts_menu_reinvite">
        <source>Reinvite</source>
        <translation>Reinvite</translation>
    </message>
    <message id="contacts_revoke_data_backup">
        <source>Revoke data backup</source>
        <translation>Revoke data backup</translation>
    </message>
    <message id="contacts_entrust_data_backup">
        <source>Entrust data backup</source>
        <translation>Entrust data backup</translation>
    </message>
    <message id="contacts_revoke_password_backup">
        <source>Revoke master password backup</source>
        <translation>Revoke master password backup</translation>
    </message>
    <message id="contacts_menu_send_password_backup">
        <source>Send a backup of my master password</source>
        <translation>Send a backup of my master password</translation>
    </message>
    <message id="contacts_menu_data_code">
        <source>Generate a data recovery code</source>
        <translation>Generate a data recovery code</translation>
    </message>
    <message id="contacts_menu_password_code">
        <source>Generate a master password recovery code</source>
        <translation>Generate a master password recovery code</translation>
    </message>
    <message id="contacts_menu_other_actions">
        <source>Other actions</source>
        <translation>Other actions</translation>
    </message>
    <message id="contacts_menu_edit">
        <source>Edit name</source>
        <translation>Edit name</translation>
    </message>
    <message id="contacts_menu_delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="contacts_data_backup_sent">
        <source>Encrypted copy of your data sent to %1</source>
        <translation>Encrypted copy of your data sent to %1</translation>
    </message>
    <message id="contacts_data_backup_revoked">
        <source>Data backup with %1 revoked.</source>
        <translation>Data backup with %1 revoked.</translation>
    </message>
    <message id="contacts_password_backup_revoked">
        <source>'Master password backup with %1 revoked.</source>
        <translation>'Master password backup with %1 revoked.</translation>
    </message>
    <message id="contacts_forgotten_activated">
        <source>Forgotten password procedure activated</source>
        <translation>Forgotten password procedure activated</translation>
    </message>
    <message id="contacts_forgotten_activation_failed">
        <source>Cannot activate forgotten password procedure: </source>
        <translation>Cannot activate forgotten password procedure: </translation>
    </message>
    <message id="contacts_updated">
        <source>Contact updated</source>
        <translation>Contact updated</translation>
    </message>
    <message id="contacts_deleted">
        <source>Contact deleted</source>
        <translation>Contact deleted</translation>
    </message>
    <message id="contacts_entrust_data_backup_message">
        <source>You are about to give %1 an access to an encrypted copy of your data. If you have a master password, %1 will not be able to read it. Do you want to proceed?</source>
        <translation>You are about to give %1 an access to an encrypted copy of your data. If you have a master password, %1 will not be able to read it. Do you want to proceed?</translation>
    </message>
    <message id="contacts_revoke_data_backup_message">
        <source>%1 will no longer be able to help you recover your data in case you lose all your devices. Do you want to proceed?</source>
        <translation>%1 will no longer be able to help you recover your data in case you lose all your devices. Do you want to proceed?</translation>
    </message>
    <message id="contacts_revoke_password_backup_message">
        <source>%1 will no longer be able to help you reset your master password. Do you want to proceed?</source>
        <translation>%1 will no longer be able to help you reset your master password. Do you want to proceed?</translation>
    </message>
    <message id="contacts_proceed">
        <source>Proceed</source>
        <translation>Proceed</translation>
    </message>
    <message id="contacts_identity_title">
        <source>With great power comes great responsibility</source>
        <translation>With great power comes great responsibility</translation>
    </message>
    <message id="contacts_identity_message">
        <source>CAREFUL: Before proceeding, make sure that the person who asks you to activate this procedure is indeed %1. Do not trust a simple written message. You must see %1 or talk to him or her on the phone to verify his identity. Without that, you could reveal %1's data to an usurper.</source>
        <translation>CAREFUL: Before proceeding, make sure that the person who asks you to activate this procedure is indeed %1. Do not trust a simple written message. You must see %1 or talk to him or her on the phone to verify his identity. Without that, you could reveal %1's data to an usurper.</translation>
    </message>
    <message id="contacts_identity_confirm">
        <source>THIS IS %1, PROCEED</source>
        <translation>THIS IS %1, PROCEED</translation>
    </message>
    <message id="contacts_version_question">
        <source>What version of the app is your contact using?</source>
        <translation>What version of the app is your contact using?</translation>
    </message>
    <message id="contacts_version_old">
        <source>7.0 to 7.3</source>
        <translation>7.0 to 7.3</translation>
    </message>
    <message id="contacts_version_new">
        <source>7.4 or higher</source>
        <translation>7.4 or higher</translation>
    </message>
    <message id="contacts_delete_title">
        <source>Delete this trusted contact ?</source>
        <translation>Delete this trusted contact ?</translation>
    </message>
    <message id="contacts_delete_message">
        <source>This will remove the accounts and backups %1 shares with you and %1 will no longer have access to the accounts you share with him or her.
This DOES NOT delete any shared vault that you could have with this contact.</source>
        <translation>This will remove the accounts and backups %1 shares with you and %1 will no longer have access to the accounts you share with him or her.
This DOES NOT delete any shared vault that you could have with this contact.</translation>
    </message>
    <message id="contacts_new_name_label">
        <source>New contact name</source>
        <translation>New contact name</translation>
    </message>
    <message id="contacts_invite_title">
        <source>Generate an invitation (1/2)</source>
        <translation>Generate an invitation (1/2)</translation>
    </message>
    <message id="contacts_new_contact_name">
        <source>New trusted contact name</source>
        <translation>New trusted contact name</translation>
    </message>
    <message id="contacts_my_name">
        <source>Your name for this invitation</source>
        <translation>Your name for this invitation</translation>
    </message>
    <message id="contacts_next">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="contacts_name_taken">
        <source>Name already taken</source>
        <translation>Name already taken</translation>
    </message>
    <message id="contacts_invite_qr_title">
        <source>Generate an invitation (2/2)</source>
        <translation>Generate an invitation (2/2)</translation>
    </message>
    <message id="contacts_invite_show_qr">
        <source>If %1 is next to you, show him/her this QR code to scan or copy.</source>
        <translation>If %1 is next to you, show him/her this QR code to scan or copy.</translation>
    </message>
    <message id="contacts_invite_message_title">
        <source>If %1 is not next to you, you can send him/her this message:</source>
        <translation>If %1 is not next to you, you can send him/her this message:</translation>
    </message>
    <message id="contacts_invitation_message">
        <source>Hello,
I would like to be able to share password with you via Kelvaro. It is a free and secure password manager app.

Simply click on this link to accept this invitation : %1 .

Notice this link is private and can only be used once. It cannot be shared. It will expire on %2 at %3.</source>
        <translation>Hello,
I would like to be able to share password with you via Kelvaro. It is a free and secure password manager app.

Simply click on this link to accept this invitation : %1 .

Notice this link is private and can only be used once. It cannot be shared. It will expire on %2 at %3.</translation>
    </message>
    <message id="contacts_invite_copy_message">
        <source>Copy Message</source>
        <translation>Copy Message</translation>
    </message>
    <message id="contacts_message_label">
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message id="contacts_code_label">
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message id="contacts_finish">
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message id="contacts_scan_title">
        <source>Type or scan an invitation code (1/2)</source>
        <translation>Type or scan an invitation code (1/2)</translation>
    </message>
    <message id="contacts_scan_instruction">
        <source>Type or scan the code generated by your contact</source>
        <translation>Type or scan the code generated by your contact</translation>
    </message>
    <message id="contacts_validate">
        <source>Validate</source>
        <translation>Validate</translation>
    </message>
    <message id="contacts_invitation_cancelled">
        <source>This invitation has been cancelled.</source>
        <translation>This invitation has been cancelled.</translation>
    </message>
    <message id="contacts_self_invitation">
        <source>You cannot be a trusted contact for yourself.</source>
        <translation>You cannot be a trusted contact for yourself.</translation>
    </message>
    <message id="contacts_invalid_code">
        <source>Invalid code</source>
        <translation>Invalid code</translation>
    </message>
    <message id="contacts_link_bad_format">
        <source>Invalid format</source>
        <translation>Invalid format</translation>
    </message>
    <message id="contacts_set_name_title">
        <source>Choose the new contact name (2/2)</source>
        <translation>Choose the new contact name (2/2)</translation>
    </message>
    <message id="contacts_added">
        <source>Trusted contact %1 added</source>
        <translation>Trusted contact %1 added</translation>
    </message>
    <message id="contacts_restore_data_title">
        <source>Send backup to restore</source>
        <translation>Send backup to restore</translation>
    </message>
    <message id="contacts_restore_password_title">
        <source>Send master password backup to restore</source>
        <translation>Send master password backup to restore</translation>
    </message>
    <message id="contacts_restore_instruction">
        <source>Send or show this code to %1 for scanning or copying. This code will expire on %2 at %3.</source>
        <translation>Send or show this code to %1 for scanning or copying. This code will expire on %2 at %3.</translation>
    </message>
    <message id="contacts_forgotten_heading">
        <source>Forgotten password (with a trusted contact)</source>
        <translation>Forgotten password (with a trusted contact)</translation>
    </message>
    <message id="contacts_forgotten_cannot">
        <source>You cannot activate the password forgotten procedure because you don't have any trusted contact yet.</source>
        <translation>You cannot activate the password forgotten procedure because you don't have any trusted contact yet.</translation>
    </message>
    <message id="contacts_forgotten_not_activated">
        <source>You have not activated the password forgotten procedure on any of your devices.</source>
        <translation>You have not activated the password forgotten procedure on any of your devices.</translation>
    </message>
    <message id="contacts_forgotten_activate">
        <source>Activate forgotten password procedure</source>
        <translation>Activate forgotten password procedure</translation>
    </message>
    <message id="contacts_forgotten_activated_with">
        <source>You have activated the password forgotten procedure with the following contact:</source>
        <translation>You have activated the password forgotten procedure with the following contact:</translation>
    </message>
    <message id="contacts_forgotten_deactivate">
        <source>Deactivate forgotten password procedure</source>
        <translation>Deactivate forgotten password procedure</translation>
    </message>
    <message id="contacts_forgotten_add">
        <source>Add another contact</source>
        <translation>Add another contact</translation>
    </message>
    <message id="contacts_forgotten_deactivation_title">
        <source>Forgotten password procedure deactivation</source>
        <translation>Forgotten password procedure deactivation</translation>
    </message>
    <message id="contacts_forgotten_deactivation_message">
        <source>You will not be able to recover your master password from %1 Do you want to proceed?</source>
        <translation>You will not be able to recover your master password from %1 Do you want to proceed?</translation>
    </message>
    <message id="contacts_forgotten_deactivated">
        <source>Forgotten password procedure deactivated</source>
        <translation>Forgotten password procedure deactivated</translation>
    </message>
    <message id="contacts_forgotten_deactivation_failed">
        <source>Cannot deactivate forgotten password procedure: </source>
        <translation>Cannot deactivate forgotten password procedure: </translation>
    </message>
    <message id="contacts_picker_none">
        <source>You have no trusted contact yet: a person becomes one by accepting your invitation. Invitations are made from the Trusted contacts tab of the vault.</source>
        <translation>You have no trusted contact yet: a person becomes one by accepting your invitation. Invitations are made from the Trusted contacts tab of the vault.</translation>
    </message>
    <message id="contacts_picker_title">
        <source>Select a contact</source>
        <translation>Select a contact</translation>
    </message>
    <message id="contacts_picker_placeholder">
        <source>Choose a contact from the list</source>
        <translation>Choose a contact from the list</translation>
    </message>
</context>
</TS>
