<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="selection_exit">
        <source>Exit selection mode</source>
        <translation>Exit selection mode</translation>
    </message>
    <message id="vault_content_x_selected">
        <source>%1 selected</source>
        <translation>%1 selected</translation>
    </message>
    <message id="selection_unselect_all">
        <source>Unselect all</source>
        <translation>Unselect all</translation>
    </message>
    <message id="selection_select_all">
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message id="selection_move">
        <source>Move to folder</source>
        <translation>Move to folder</translation>
    </message>
    <message id="selection_delete">
        <source>Delete selected items</source>
        <translation>Delete selected items</translation>
    </message>
    <message id="selection_moved">
        <source>Items moved</source>
        <translation>Items moved</translation>
    </message>
    <message id="selection_move_failed">
        <source>Cannot move selected item(s)</source>
        <translation>Cannot move selected item(s)</translation>
    </message>
    <message id="vault_content_delete_multiple_items_prompt">
        <source>Delete these %1 items?</source>
        <translation>Delete these %1 items?</translation>
    </message>
    <message id="selection_delete_not_allowed">
        <source>You are not allowed to delete some of these shared items.</source>
        <translation>You are not allowed to delete some of these shared items.</translation>
    </message>
    <message id="selection_deleted">
        <source>Items deleted</source>
        <translation>Items deleted</translation>
    </message>
    <message id="vault_content_delete_multiple_error">
        <source>Cannot delete credential %1:
%2</source>
        <translation>Cannot delete credential %1:
%2</translation>
    </message>
    <message id="selection_delete_failed">
        <source>Cannot delete selected item(s)</source>
        <translation>Cannot delete selected item(s)</translation>
    </message>
    <message id="shared_credential_unshare">
        <source>Unshare</source>
        <translation>Unshare</translation>
    </message>
    <message id="shared_credential_edit_folder">
        <source>Cannot edit [Folder] here</source>
        <translation>Cannot edit [Folder] here</translation>
    </message>
    <message id="shared_credential_leave">
        <source>No longer receive
this item</source>
        <translation>No longer receive
this item</translation>
    </message>
    <message id="shared_folder_leave">
        <source>Leave shared vault</source>
        <translation>Leave shared vault</translation>
    </message>
    <message id="shared_credential_unshare_title">
        <source>Unshare this credential?</source>
        <translation>Unshare this credential?</translation>
    </message>
    <message id="shared_credential_deleted_for_all">
        <source>It will be deleted for all recipients</source>
        <translation>It will be deleted for all recipients</translation>
    </message>
    <message id="sharing_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="sharing_ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="shared_credential_unshared">
        <source>Credential unshared</source>
        <translation>Credential unshared</translation>
    </message>
    <message id="unshare_element_error">
        <source>Cannot unshare credential: %1</source>
        <translation>Cannot unshare credential: %1</translation>
    </message>
    <message id="shared_credential_leave_message">
        <source>No longer receive this item?</source>
        <translation>No longer receive this item?</translation>
    </message>
    <message id="shared_credential_left">
        <source>You no longer receive this item</source>
        <translation>You no longer receive this item</translation>
    </message>
    <message id="shared_credential_leave_failed">
        <source>Cannot unsubscribe</source>
        <translation>Cannot unsubscribe</translation>
    </message>
    <message id="shared_credential_delete_title">
        <source>Delete this shared credential?</source>
        <translation>Delete this shared credential?</translation>
    </message>
    <message id="shared_credential_deleted">
        <source>Shared credential successfully deleted</source>
        <translation>Shared credential successfully deleted</translation>
    </message>
    <message id="shared_credential_delete_error">
        <source>Cannot delete this shared credential: %1</source>
        <translation>Cannot delete this shared credential: %1</translation>
    </message>
    <message id="shared_folder_renamed">
        <source>Folder edited</source>
        <translation>Folder edited</translation>
    </message>
    <message id="shared_folder_rename_failed">
        <source>Cannot rename this folder</source>
        <translation>Cannot rename this folder</translation>
    </message>
    <message id="shared_folder_moved">
        <source>Folder moved</source>
        <translation>Folder moved</translation>
    </message>
    <message id="shared_folder_move_failed">
        <source>Cannot move this folder</source>
        <translation>Cannot move this folder</translation>
    </message>
    <message id="shared_vault_leave_title">
        <source>Leave this shared vault?</source>
        <translation>Leave this shared vault?</translation>
    </message>
    <message id="shared_vault_leave_message">
        <source>You will not be able to access it anymore.</source>
        <translation>You will not be able to access it anymore.</translation>
    </message>
    <message id="shared_vault_leave_button">
        <source>Leave</source>
        <translation>Leave</translation>
    </message>
    <message id="shared_vault_left">
        <source>Shared vault left</source>
        <translation>Shared vault left</translation>
    </message>
    <message id="shared_vault_leave_failed">
        <source>Cannot leave shared vault</source>
        <translation>Cannot leave shared vault</translation>
    </message>
    <message id="shared_folder_delete_forbidden_text">
        <source>This folder contains an internet account with a TOTP key, which you cannot delete. You must manually remove the TOTP key before.</source>
        <translation>This folder contains an internet account with a TOTP key, which you cannot delete. You must manually remove the TOTP key before.</translation>
    </message>
    <message id="shared_folder_delete_title">
        <source>Delete this shared folder ?</source>
        <translation>Delete this shared folder ?</translation>
    </message>
    <message id="shared_folder_delete_message">
        <source>This folder and all its content will be deleted for all recipients.</source>
        <translation>This folder and all its content will be deleted for all recipients.</translation>
    </message>
    <message id="shared_folder_deleted">
        <source>Shared folder deleted</source>
        <translation>Shared folder deleted</translation>
    </message>
    <message id="folder_tile_delete_shared_folder_error">
        <source>Cannot delete shared folder: %1</source>
        <translation>Cannot delete shared folder: %1</translation>
    </message>
    <message id="perso_shared_folder_name">
        <source>Shared folder name</source>
        <translation>Shared folder name</translation>
    </message>
    <message id="perso_shared_folder_display_name">
        <source>Your name to display in the shared folder</source>
        <translation>Your name to display in the shared folder</translation>
    </message>
    <message id="perso_shared_folder_finish">
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message id="pro_reset_title">
        <source>Kelvaro PRO password reset</source>
        <translation>Kelvaro PRO password reset</translation>
    </message>
    <message id="pro_reset_step1">
        <source>1. Ask for a password reset</source>
        <translation>1. Ask for a password reset</translation>
    </message>
    <message id="pro_reset_request">
        <source>Request reset</source>
        <translation>Request reset</translation>
    </message>
    <message id="pro_reset_explanation">
        <source>An administrator will have to accept your request, then you will receive a reset code by email.</source>
        <translation>An administrator will have to accept your request, then you will receive a reset code by email.</translation>
    </message>
    <message id="pro_reset_step2">
        <source>2. Type your reset code</source>
        <translation>2. Type your reset code</translation>
    </message>
    <message id="pro_reset_code_label">
        <source>Reset code received by email</source>
        <translation>Reset code received by email</translation>
    </message>
    <message id="pro_reset_verify">
        <source>Verify code</source>
        <translation>Verify code</translation>
    </message>
    <message id="pro_reset_mail_sent">
        <source>Email sent.</source>
        <translation>Email sent.</translation>
    </message>
    <message id="pro_reset_sent_to_admin">
        <source>Request sent to admin.</source>
        <translation>Request sent to admin.</translation>
    </message>
    <message id="cannot_verify_reset_token_error">
        <source>Cannot verify reset token : %1</source>
        <translation>Cannot verify reset token : %1</translation>
    </message>
    <message id="shared_vault_accesses">
        <source>%1 accesses</source>
        <translation>%1 accesses</translation>
    </message>
    <message id="perso_me_suffix">
        <source> (me)</source>
        <translation> (me)</translation>
    </message>
    <message id="perso_owner_tag">
        <source>Owner</source>
        <translation>Owner</translation>
    </message>
    <message id="perso_add_recipient">
        <source> Add a recipient</source>
        <translation> Add a recipient</translation>
    </message>
    <message id="perso_remove_ownership">
        <source>Remove ownership</source>
        <translation>Remove ownership</translation>
    </message>
    <message id="perso_make_owner">
        <source>Make owner</source>
        <translation>Make owner</translation>
    </message>
    <message id="sharing_exclude_entry">
        <source> Exclude from shared vault</source>
        <translation> Exclude from shared vault</translation>
    </message>
    <message id="sharing_leave_entry">
        <source> Leave shared vault</source>
        <translation> Leave shared vault</translation>
    </message>
    <message id="perso_make_owner_title">
        <source>Make %1 owner of this shared vault?</source>
        <translation>Make %1 owner of this shared vault?</translation>
    </message>
    <message id="perso_make_owner_message">
        <source>He/she will be able to perform potentially destructive actions on elements of this shared vault.</source>
        <translation>He/she will be able to perform potentially destructive actions on elements of this shared vault.</translation>
    </message>
    <message id="perso_make_owner_error">
        <source>Cannot promote %1 to owner: %2</source>
        <translation>Cannot promote %1 to owner: %2</translation>
    </message>
    <message id="remove_ownership_message">
        <source>Remove %1 ownership of this shared vault?</source>
        <translation>Remove %1 ownership of this shared vault?</translation>
    </message>
    <message id="remove_ownership_error">
        <source>Cannot revoke %1 %2</source>
        <translation>Cannot revoke %1 %2</translation>
    </message>
    <message id="sharing_done">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="exclude_from_shared_vault_title">
        <source>Exclude %1 from shared vault?</source>
        <translation>Exclude %1 from shared vault?</translation>
    </message>
    <message id="exclude_from_shared_credential_title">
        <source>Remove %1 access to %2 ?</source>
        <translation>Remove %1 access to %2 ?</translation>
    </message>
    <message id="sharing_exclude_message">
        <source>He/she will not be able to access it anymore.</source>
        <translation>He/she will not be able to access it anymore.</translation>
    </message>
    <message id="sharing_exclude">
        <source>Exclude</source>
        <translation>Exclude</translation>
    </message>
    <message id="sharing_excluded">
        <source>Contact exluded</source>
        <translation>Contact exluded</translation>
    </message>
    <message id="sharing_exclusion_failed">
        <source>The recipients exclusion failed.</source>
        <translation>The recipients exclusion failed.</translation>
    </message>
    <message id="perso_no_contact_to_invite">
        <source>No trusted contact to invite</source>
        <translation>No trusted contact to invite</translation>
    </message>
    <message id="perso_contact_invited">
        <source>Successfully invited contact</source>
        <translation>Successfully invited contact</translation>
    </message>
    <message id="perso_contact_not_accepted">
        <source>This contact has not yet accepted your invitation.</source>
        <translation>This contact has not yet accepted your invitation.</translation>
    </message>
    <message id="perso_invite_failed">
        <source>Cannot invite contact</source>
        <translation>Cannot invite contact</translation>
    </message>
    <message id="pro_recipients_retry">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="pro_add_recipients">
        <source> Add recipients</source>
        <translation> Add recipients</translation>
    </message>
    <message id="edit_recipients_rights">
        <source>Edit %1</source>
        <translation>Edit %1</translation>
    </message>
    <message id="pro_recipient_count" numerus="yes">
        <source>%n recipients</source>
        <translation>
            <numerusform>%n recipient</numerusform>
            <numerusform>%n recipients</numerusform>
        </translation>
    </message>
    <message id="access_level_owners">
        <source>Owners</source>
        <translation>Owners</translation>
    </message>
    <message id="access_level_owners_rights">
        <source>Editor + Management of recipients + Account deletion + Export</source>
        <translation>Editor + Management of recipients + Account deletion + Export</translation>
    </message>
    <message id="access_level_editors">
        <source>Editors</source>
        <translation>Editors</translation>
    </message>
    <message id="access_level_editors_rights">
        <source>Reader + Addition, edition of accounts</source>
        <translation>Reader + Addition, edition of accounts</translation>
    </message>
    <message id="access_level_readers">
        <source>Readers</source>
        <translation>Readers</translation>
    </message>
    <message id="access_level_readers_rights">
        <source>Blind + Display and copy of passwords</source>
        <translation>Blind + Display and copy of passwords</translation>
    </message>
    <message id="access_level_blind">
        <source>Blind</source>
        <translation>Blind</translation>
    </message>
    <message id="access_level_blind_rights">
        <source>Usage only with autofill</source>
        <translation>Usage only with autofill</translation>
    </message>
    <message id="pro_cannot_select_all_owners">
        <source>You cannot select all the owners.</source>
        <translation>You cannot select all the owners.</translation>
    </message>
    <message id="pro_last_owner_leave">
        <source>You are the last owner of this shared vault.</source>
        <translation>You are the last owner of this shared vault.</translation>
    </message>
    <message id="pro_level_nobody">
        <source>Nobody has this access level.</source>
        <translation>Nobody has this access level.</translation>
    </message>
    <message id="pro_addition_has_access">
        <source>%1 (has access already)</source>
        <translation>%1 (has access already)</translation>
    </message>
    <message id="access_level_dialog_title">
        <source>Access Level</source>
        <translation>Access Level</translation>
    </message>
    <message id="access_level_dialog_sentence">
        <source>Chose the access level to give to %1.</source>
        <translation>Chose the access level to give to %1.</translation>
    </message>
    <message id="access_level_dialog_whom" numerus="yes">
        <source>these %n recipients</source>
        <translation>
            <numerusform>this recipient</numerusform>
            <numerusform>these %n recipients</numerusform>
        </translation>
    </message>
    <message id="pro_make_owner_message">
        <source>Give owner access level to these recipients?</source>
        <translation>Give owner access level to these recipients?</translation>
    </message>
    <message id="pro_make_editor_message">
        <source>Give editor access level to these recipients?</source>
        <translation>Give editor access level to these recipients?</translation>
    </message>
    <message id="pro_make_editor">
        <source>Make editor</source>
        <translation>Make editor</translation>
    </message>
    <message id="pro_exclude_title">
        <source>Exclude these recipients from shared vault?</source>
        <translation>Exclude these recipients from shared vault?</translation>
    </message>
    <message id="pro_exclude_message">
        <source>This action cannot be undone.</source>
        <translation>This action cannot be undone.</translation>
    </message>
    <message id="pro_search_hint">
        <source>Type an email</source>
        <translation>Type an email</translation>
    </message>
    <message id="pro_clear_search">
        <source>Clear search</source>
        <translation>Clear search</translation>
    </message>
    <message id="pro_addition_note">
        <source>You can only add people that have created an Kelvaro PRO vault in the same bank as yours.</source>
        <translation>You can only add people that have created an Kelvaro PRO vault in the same bank as yours.</translation>
    </message>
    <message id="pro_search_no_result">
        <source>No result.</source>
        <translation>No result.</translation>
    </message>
    <message id="pro_search_type_more">
        <source>Please type more than 3 characters</source>
        <translation>Please type more than 3 characters</translation>
    </message>
    <message id="add_x_user">
        <source>Add %1</source>
        <translation>Add %1</translation>
    </message>
    <message id="pro_user_count" numerus="yes">
        <source>%n users</source>
        <translation>
            <numerusform>%n user</numerusform>
            <numerusform>%n users</numerusform>
        </translation>
    </message>
    <message id="pro_addition_warning">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="give_access_to_one_element_shared_folder">
        <source>You are about to give :

%1

 access to %2. Proceed?</source>
        <translation>You are about to give :

%1

 access to %2. Proceed?</translation>
    </message>
    <message id="give_access_to_shared_folder">
        <source>You are about to give :

%1

 access to shared folder %2. Proceed?</source>
        <translation>You are about to give :

%1

 access to shared folder %2. Proceed?</translation>
    </message>
    <message id="pro_addition_proceed">
        <source>Proceed</source>
        <translation>Proceed</translation>
    </message>
    <message id="access_granted_to_shared_folder">
        <source>Access granted to %1</source>
        <translation>Access granted to %1</translation>
    </message>
    <message id="cannot_give_access_to_shared_folder">
        <source>Cannot give access to %1 : %2</source>
        <translation>Cannot give access to %1 : %2</translation>
    </message>
</context>
</TS>
