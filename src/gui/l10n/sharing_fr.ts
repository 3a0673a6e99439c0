<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="selection_exit">
        <source>Exit selection mode</source>
        <translation>Quitter le mode sélection</translation>
    </message>
    <message id="vault_content_x_selected">
        <source>%1 selected</source>
        <translation>%1 sélectionné(s)</translation>
    </message>
    <message id="selection_unselect_all">
        <source>Unselect all</source>
        <translation>Tout déselectionner</translation>
    </message>
    <message id="selection_select_all">
        <source>Select all</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message id="selection_move">
        <source>Move to folder</source>
        <translation>Déplacer dans un dossier</translation>
    </message>
    <message id="selection_delete">
        <source>Delete selected items</source>
        <translation>Supprimer les éléments sélectionnés</translation>
    </message>
    <message id="selection_moved">
        <source>Items moved</source>
        <translation>Éléments déplacés</translation>
    </message>
    <message id="selection_move_failed">
        <source>Cannot move selected item(s)</source>
        <translation>Impossible de déplacer le(s) élément(s) sélectionné(s)</translation>
    </message>
    <message id="vault_content_delete_multiple_items_prompt">
        <source>Delete these %1 items?</source>
        <translation>Supprimer ces %1 éléments ?</translation>
    </message>
    <message id="selection_delete_not_allowed">
        <source>You are not allowed to delete some of these shared items.</source>
        <translation>Vous n'êtes pas autorisé à supprimer certains de ces éléments partagés.</translation>
    </message>
    <message id="selection_deleted">
        <source>Items deleted</source>
        <translation>Éléments supprimés</translation>
    </message>
    <message id="vault_content_delete_multiple_error">
        <source>Cannot delete credential %1:
%2</source>
        <translation>Impossible de supprimer l'élément %1 :
%2</translation>
    </message>
    <message id="selection_delete_failed">
        <source>Cannot delete selected item(s)</source>
        <translation>Impossible de supprimer le(s) élément(s) sélectionné(s)</translation>
    </message>
    <message id="shared_credential_unshare">
        <source>Unshare</source>
        <translation>Annuler le partage</translation>
    </message>
    <message id="shared_credential_edit_folder">
        <source>Cannot edit [Folder] here</source>
        <translation>Impossible de modifier [Dossier] ici</translation>
    </message>
    <message id="shared_credential_leave">
        <source>No longer receive
this item</source>
        <translation>Ne plus recevoir
cet élément</translation>
    </message>
    <message id="shared_folder_leave">
        <source>Leave shared vault</source>
        <translation>Quitter le dossier partagé</translation>
    </message>
    <message id="shared_credential_unshare_title">
        <source>Unshare this credential?</source>
        <translation>Annuler le partage de cet élément ?</translation>
    </message>
    <message id="shared_credential_deleted_for_all">
        <source>It will be deleted for all recipients</source>
        <translation>Il sera supprimé pour tous ses destinataires</translation>
    </message>
    <message id="sharing_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="sharing_ok">
        <source>OK</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>OK</translation>
    </message>
    <message id="shared_credential_unshared">
        <source>Credential unshared</source>
        <translation>Partage de l'élément annulé</translation>
    </message>
    <message id="unshare_element_error">
        <source>Cannot unshare credential: %1</source>
        <translation>Impossible d'annuler le partage : %1</translation>
    </message>
    <message id="shared_credential_leave_message">
        <source>No longer receive this item?</source>
        <translation>Ne plus recevoir cet élément ?</translation>
    </message>
    <message id="shared_credential_left">
        <source>You no longer receive this item</source>
        <translation>Vous ne recevez plus cet élément</translation>
    </message>
    <message id="shared_credential_leave_failed">
        <source>Cannot unsubscribe</source>
        <translation>Impossible de vous désinscrire</translation>
    </message>
    <message id="shared_credential_delete_title">
        <source>Delete this shared credential?</source>
        <translation>Supprimer cet élément partagé?</translation>
    </message>
    <message id="shared_credential_deleted">
        <source>Shared credential successfully deleted</source>
        <translation>Élément partagé supprimé</translation>
    </message>
    <message id="shared_credential_delete_error">
        <source>Cannot delete this shared credential: %1</source>
        <translation>Impossible de supprimer cet élément partagé: %1</translation>
    </message>
    <message id="shared_folder_renamed">
        <source>Folder edited</source>
        <translation>Dossier modifié</translation>
    </message>
    <message id="shared_folder_rename_failed">
        <source>Cannot rename this folder</source>
        <translation>Impossible de renommer ce dossier</translation>
    </message>
    <message id="shared_folder_moved">
        <source>Folder moved</source>
        <translation>Dossier déplacé</translation>
    </message>
    <message id="shared_folder_move_failed">
        <source>Cannot move this folder</source>
        <translation>Impossible de déplacer ce dossier</translation>
    </message>
    <message id="shared_vault_leave_title">
        <source>Leave this shared vault?</source>
        <translation>Quitter ce coffre-fort partagé ?</translation>
    </message>
    <message id="shared_vault_leave_message">
        <source>You will not be able to access it anymore.</source>
        <translation>Vous ne pourrez plus y accéder.</translation>
    </message>
    <message id="shared_vault_leave_button">
        <source>Leave</source>
        <translation>Quitter</translation>
    </message>
    <message id="shared_vault_left">
        <source>Shared vault left</source>
        <translation>Coffre-fort partagé quitté</translation>
    </message>
    <message id="shared_vault_leave_failed">
        <source>Cannot leave shared vault</source>
        <translation>Impossible de quitter le coffre-fort partagé</translation>
    </message>
    <message id="shared_folder_delete_forbidden_text">
        <source>This folder contains an internet account with a TOTP key, which you cannot delete. You must manually remove the TOTP key before.</source>
        <translation>Ce dossier contient un compte internet avec une clé TOTP, que vous ne pouvez pas supprimer. Vous devez auparavant supprimer manuellement la clé TOTP.</translation>
    </message>
    <message id="shared_folder_delete_title">
        <source>Delete this shared folder ?</source>
        <translation>Supprimer ce dossier partagé ?</translation>
    </message>
    <message id="shared_folder_delete_message">
        <source>This folder and all its content will be deleted for all recipients.</source>
        <translation>Ce dossier et tout son contenu seront supprimés pour tous les destinataires.</translation>
    </message>
    <message id="shared_folder_deleted">
        <source>Shared folder deleted</source>
        <translation>Dossier partagé supprimé</translation>
    </message>
    <message id="folder_tile_delete_shared_folder_error">
        <source>Cannot delete shared folder: %1</source>
        <translation>Impossible de supprimer le dossier partagé : %1</translation>
    </message>
    <message id="perso_shared_folder_name">
        <source>Shared folder name</source>
        <translation>Nom du dossier partagé</translation>
    </message>
    <message id="perso_shared_folder_display_name">
        <source>Your name to display in the shared folder</source>
        <translation>Votre nom pour ce dossier partagé</translation>
    </message>
    <message id="perso_shared_folder_finish">
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
    <message id="pro_reset_title">
        <source>Kelvaro PRO password reset</source>
        <translation>Réinitialisation du mot de passe Kelvaro PRO</translation>
    </message>
    <message id="pro_reset_step1">
        <source>1. Ask for a password reset</source>
        <translation>1. Demander une réinitialisation du mot de passe</translation>
    </message>
    <message id="pro_reset_request">
        <source>Request reset</source>
        <translation>Demander une réinitialisation</translation>
    </message>
    <message id="pro_reset_explanation">
        <source>An administrator will have to accept your request, then you will receive a reset code by email.</source>
        <translation>Un administrateur devra accepter votre demande, puis vous recevrez un code de réinitialisation par email.</translation>
    </message>
    <message id="pro_reset_step2">
        <source>2. Type your reset code</source>
        <translation>2. Saisir votre code de réinitialisation</translation>
    </message>
    <message id="pro_reset_code_label">
        <source>Reset code received by email</source>
        <translation>Code de réinitialisation reçu par email</translation>
    </message>
    <message id="pro_reset_verify">
        <source>Verify code</source>
        <translation>Vérifier le code</translation>
    </message>
    <message id="pro_reset_mail_sent">
        <source>Email sent.</source>
        <translation>Email envoyé.</translation>
    </message>
    <message id="pro_reset_sent_to_admin">
        <source>Request sent to admin.</source>
        <translation>Demande envoyée à l'administrateur.</translation>
    </message>
    <message id="cannot_verify_reset_token_error">
        <source>Cannot verify reset token : %1</source>
        <translation>Impossible de vérifier le jeton de réinitialisation : %1</translation>
    </message>
    <message id="shared_vault_accesses">
        <source>%1 accesses</source>
        <translation>Accès de %1</translation>
    </message>
    <message id="perso_me_suffix">
        <source> (me)</source>
        <translation> (moi)</translation>
    </message>
    <message id="perso_owner_tag">
        <source>Owner</source>
        <translation>Propriétaire</translation>
    </message>
    <message id="perso_add_recipient">
        <source> Add a recipient</source>
        <translation> Ajouter un destinataire</translation>
    </message>
    <message id="perso_remove_ownership">
        <source>Remove ownership</source>
        <translation>Retirer les droits d'administration</translation>
    </message>
    <message id="perso_make_owner">
        <source>Make owner</source>
        <translation>Donner les droits d'administration</translation>
    </message>
    <message id="sharing_exclude_entry">
        <source> Exclude from shared vault</source>
        <translation> Exclure du dossier partagé</translation>
    </message>
    <message id="sharing_leave_entry">
        <source> Leave shared vault</source>
        <translation> Quitter le dossier partagé</translation>
    </message>
    <message id="perso_make_owner_title">
        <source>Make %1 owner of this shared vault?</source>
        <translation>Donner les droits d'administration à %1 sur ce dossier partagé ?</translation>
    </message>
    <message id="perso_make_owner_message">
        <source>He/she will be able to perform potentially destructive actions on elements of this shared vault.</source>
        <translation>Il/elle pourra effectuer des actions potentiellement destructrices sur les éléments de ce dossier partagé.</translation>
    </message>
    <message id="perso_make_owner_error">
        <source>Cannot promote %1 to owner: %2</source>
        <translation>Impossible de donner les droits d'administration à %1 : %2</translation>
    </message>
    <message id="remove_ownership_message">
        <source>Remove %1 ownership of this shared vault?</source>
        <translation>Retirer les droits d'administration de %1 sur ce dossier partagé ?</translation>
    </message>
    <message id="remove_ownership_error">
        <source>Cannot revoke %1 %2</source>
        <translation>Impossible de retirer les droits d'administration de %1 : %2</translation>
    </message>
    <message id="sharing_done">
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message id="exclude_from_shared_vault_title">
        <source>Exclude %1 from shared vault?</source>
        <translation>Exclure %1 du dossier partagé ?</translation>
    </message>
    <message id="exclude_from_shared_credential_title">
        <source>Remove %1 access to %2 ?</source>
        <translation>Enlever l'accès à %1 pour %2 ?</translation>
    </message>
    <message id="sharing_exclude_message">
        <source>He/she will not be able to access it anymore.</source>
        <translation>Il/elle ne pourra plus y accéder.</translation>
    </message>
    <message id="sharing_exclude">
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message id="sharing_excluded">
        <source>Contact exluded</source>
        <translation>Contact exclu</translation>
    </message>
    <message id="sharing_exclusion_failed">
        <source>The recipients exclusion failed.</source>
        <translation>Échec de l'exclusion des destinataire.</translation>
    </message>
    <message id="perso_no_contact_to_invite">
        <source>No trusted contact to invite</source>
        <translation>Aucun contact de confiance à inviter</translation>
    </message>
    <message id="perso_contact_invited">
        <source>Successfully invited contact</source>
        <translation>Contact invité avec succès</translation>
    </message>
    <message id="perso_contact_not_accepted">
        <source>This contact has not yet accepted your invitation.</source>
        <translation>Ce contact n'a pas encore accepté votre invitation.</translation>
    </message>
    <message id="perso_invite_failed">
        <source>Cannot invite contact</source>
        <translation>Impossible d'inviter le contact</translation>
    </message>
    <message id="pro_recipients_retry">
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message id="pro_add_recipients">
        <source> Add recipients</source>
        <translation> Ajouter des destinataires</translation>
    </message>
    <message id="edit_recipients_rights">
        <source>Edit %1</source>
        <translation>Modifier %1</translation>
    </message>
    <message id="pro_recipient_count" numerus="yes">
        <source>%n recipients</source>
        <translation>
            <numerusform>%n destinataire</numerusform>
            <numerusform>%n destinataires</numerusform>
        </translation>
    </message>
    <message id="access_level_owners">
        <source>Owners</source>
        <translation>Propriétaires</translation>
    </message>
    <message id="access_level_owners_rights">
        <source>Editor + Management of recipients + Account deletion + Export</source>
        <translation>Éditeur + Gestion des destinataires + Suppression des comptes + Export</translation>
    </message>
    <message id="access_level_editors">
        <source>Editors</source>
        <translation>Éditeurs</translation>
    </message>
    <message id="access_level_editors_rights">
        <source>Reader + Addition, edition of accounts</source>
        <translation>Lecteur + Ajout, modification</translation>
    </message>
    <message id="access_level_readers">
        <source>Readers</source>
        <translation>Lecteurs</translation>
    </message>
    <message id="access_level_readers_rights">
        <source>Blind + Display and copy of passwords</source>
        <translation>Aveugle + Affichage et copie des mots de passe</translation>
    </message>
    <message id="access_level_blind">
        <source>Blind</source>
        <translation>Aveugle</translation>
    </message>
    <message id="access_level_blind_rights">
        <source>Usage only with autofill</source>
        <translation>Utilisation uniquement via remplissage automatique</translation>
    </message>
    <message id="pro_cannot_select_all_owners">
        <source>You cannot select all the owners.</source>
        <translation>Vous ne pouvez pas sélectionner tous les propriétaires.</translation>
    </message>
    <message id="pro_last_owner_leave">
        <source>You are the last owner of this shared vault.</source>
        <translation>Vous êtes le dernier propriétaire de ce coffre-fort partagé.</translation>
    </message>
    <message id="pro_level_nobody">
        <source>Nobody has this access level.</source>
        <translation>Personne n'a ce niveau d'accès.</translation>
    </message>
    <message id="pro_addition_has_access">
        <source>%1 (has access already)</source>
        <translation>%1 (a déjà accès)</translation>
    </message>
    <message id="access_level_dialog_title">
        <source>Access Level</source>
        <translation>Niveau d'Accès</translation>
    </message>
    <message id="access_level_dialog_sentence">
        <source>Chose the access level to give to %1.</source>
        <translation>Choisissez le niveau d'accès à donner à %1.</translation>
    </message>
    <message id="access_level_dialog_whom" numerus="yes">
        <source>these %n recipients</source>
        <translation>
            <numerusform>ce destinataire</numerusform>
            <numerusform>ces %n destinataires</numerusform>
        </translation>
    </message>
    <message id="pro_make_owner_message">
        <source>Give owner access level to these recipients?</source>
        <translation>Donner les droits d'administration à ces destinataires ?</translation>
    </message>
    <message id="pro_make_editor_message">
        <source>Give editor access level to these recipients?</source>
        <translation>Donner les droits d'édition à ces destinataires ?</translation>
    </message>
    <message id="pro_make_editor">
        <source>Make editor</source>
        <translation>Donner les droits d'édition</translation>
    </message>
    <message id="pro_exclude_title">
        <source>Exclude these recipients from shared vault?</source>
        <translation>Exclure ces destinataires du dossier partagé ?</translation>
    </message>
    <message id="pro_exclude_message">
        <source>This action cannot be undone.</source>
        <translation>Cette action est définitive.</translation>
    </message>
    <message id="pro_search_hint">
        <source>Type an email</source>
        <translation>Saisir un email</translation>
    </message>
    <message id="pro_clear_search">
        <source>Clear search</source>
        <translation>Effacer la recherche</translation>
    </message>
    <message id="pro_addition_note">
        <source>You can only add people that have created an Kelvaro PRO vault in the same bank as yours.</source>
        <translation>Vous ne pouvez ajouter que des personnes qui ont créé un coffre-fort Kelvaro PRO dans la même banque que la vôtre.</translation>
    </message>
    <message id="pro_search_no_result">
        <source>No result.</source>
        <translation>Aucun résultat.</translation>
    </message>
    <message id="pro_search_type_more">
        <source>Please type more than 3 characters</source>
        <translation>Saisir plus de 3 caractères.</translation>
    </message>
    <message id="add_x_user">
        <source>Add %1</source>
        <translation>Ajouter %1</translation>
    </message>
    <message id="pro_user_count" numerus="yes">
        <source>%n users</source>
        <translation>
            <numerusform>%n utilisateur</numerusform>
            <numerusform>%n utilisateurs</numerusform>
        </translation>
    </message>
    <message id="pro_addition_warning">
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message id="give_access_to_one_element_shared_folder">
        <source>You are about to give :

%1

 access to %2. Proceed?</source>
        <translation>Vous êtes sur le point d'autoriser :

%1

 à accéder à %2. Continuer ?</translation>
    </message>
    <message id="give_access_to_shared_folder">
        <source>You are about to give :

%1

 access to shared folder %2. Proceed?</source>
        <translation>Vous êtes sur le point d'autoriser :

%1

 à accéder au dossier partagé %2. Continuer ?</translation>
    </message>
    <message id="pro_addition_proceed">
        <source>Proceed</source>
        <translation>Continuer</translation>
    </message>
    <message id="access_granted_to_shared_folder">
        <source>Access granted to %1</source>
        <translation>Accès donné à %1</translation>
    </message>
    <message id="cannot_give_access_to_shared_folder">
        <source>Cannot give access to %1 : %2</source>
        <translation>Impossible de donner l'accès à %1 : %2</translation>
    </message>
</context>
</TS>
