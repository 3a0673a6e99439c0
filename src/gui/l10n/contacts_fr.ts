<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="contacts_explanation">
        <source>This page displays your trusted contacts.

You can share secrets with them securely, and you can nominate them to help you recover your data if you've lost all your devices, or to help you recover your master password if you've forgotten it.

Please note that if you lose all your devices and also have forgotten your master password, your data will no longer be decryptable.</source>
        <translation>Cette page affiche vos contacts de confiance.

Vous pouvez partager des secrets avec eux de façon sécurisée, et vous pouvez les désigner pour vous aider à récupérer vos données si vous avez perdu tous vos appareils ou pour vous aider à récupérer votre mot de passe maître si vous l'avez oublié.

Attention, si vous perdez tous vos appareils et que vous avez également oublié votre mot de passe maître, vos données ne seront plus déchiffrables.</translation>
    </message>
    <message id="contacts_data_warning">
        <source>DANGER! You have not set up a backup of your vault with a trusted contact. If you lose all your devices, your data will be lost.</source>
        <translation>DANGER ! Vous n'avez pas configuré de sauvegarde de votre coffre-fort auprès d'un contact de confiance. Si vous perdez tous vos appareils, vos données seront perdues.</translation>
    </message>
    <message id="contacts_password_warning">
        <source>DANGER! You have not set up a backup of your master password with a trusted contact. You will not be able to use the forgotten password procedure. Go to "menu" &gt; "Vault's password &amp; biometry" to active the backup.</source>
        <translation>DANGER ! Vous n'avez pas configuré de sauvegarde de votre mot de passe maître auprès d'un contact de confiance. Vous ne pourrez pas utiliser la procédure de mot de passe oublié. Rendez-vous dans "menu" &gt; "Mot de passe de votre coffre &amp; biométrie" pour activer la sauvegarde.</translation>
    </message>
    <message id="contacts_empty">
        <source>No trusted contacts.</source>
        <translation>Aucun contact de confiance.</translation>
    </message>
    <message id="contacts_add_scan">
        <source>Scan an invitation code</source>
        <translation>Scanner un code d'invitation</translation>
    </message>
    <message id="contacts_add_generate">
        <source>Generate an invitation</source>
        <translation>Générer une invitation</translation>
    </message>
    <message id="contacts_my_data">
        <source>My data</source>
        <translation>Mes données</translation>
    </message>
    <message id="contacts_my_data_backup">
        <source>My data backup</source>
        <translation>Sauvegarde de mon coffre-fort</translation>
    </message>
    <message id="contacts_my_password_backup">
        <source>My master password backup</source>
        <translation>Sauvegarde de mon mot de passe maître</translation>
    </message>
    <message id="contacts_my_contacts_data">
        <source>My contact's data</source>
        <translation>Données de mon contact</translation>
    </message>
    <message id="contacts_their_data_backup">
        <source>Their data backup</source>
        <translation>Sauvegarde de son coffre-fort</translation>
    </message>
    <message id="contacts_their_password_backup">
        <source>Their master password backup</source>
        <translation>Sauvegarde de son mot de passe maître</translation>
    </message>
    <message id="contacts_pending">
        <source>Invitation pending</source>
        <translation>Invitation en attente</translation>
    </message>
    <message id="contacts_menu_reinvite">
        <source>Reinvite</source>
        <translation>Réinviter</translation>
    </message>
    <message id="contacts_revoke_data_backup">
        <source>Revoke data backup</source>
        <translation>Révoquer la sauvegarde des données</translation>
    </message>
    <message id="contacts_entrust_data_backup">
        <source>Entrust data backup</source>
        <translation>Confier la sauvegarde des données</translation>
    </message>
    <message id="contacts_revoke_password_backup">
        <source>Revoke master password backup</source>
        <translation>Révoquer la sauvegarde du mot de passe maître</translation>
    </message>
    <message id="contacts_menu_send_password_backup">
        <source>Send a backup of my master password</source>
        <translation>Confier une sauvegarde de mon mot de passe maître</translation>
    </message>
    <message id="contacts_menu_data_code">
        <source>Generate a data recovery code</source>
        <translation>Générer un code de récupération des données</translation>
    </message>
    <message id="contacts_menu_password_code">
        <source>Generate a master password recovery code</source>
        <translation>Générer un code de récupération du mot de passe principal</translation>
    </message>
    <message id="contacts_menu_other_actions">
        <source>Other actions</source>
        <translation>Autres actions</translation>
    </message>
    <message id="contacts_menu_edit">
        <source>Edit name</source>
        <translation>Modifier le nom</translation>
    </message>
    <message id="contacts_menu_delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="contacts_data_backup_sent">
        <source>Encrypted copy of your data sent to %1</source>
        <translation>Copie chiffrée de vos données envoyée à %1</translation>
    </message>
    <message id="contacts_data_backup_revoked">
        <source>Data backup with %1 revoked.</source>
        <translation>La sauvegarde des données auprès de %1 a été révoquée.</translation>
    </message>
    <message id="contacts_password_backup_revoked">
        <source>'Master password backup with %1 revoked.</source>
        <translation>La sauvegarde du mot de passe maître auprès de %1 a été révoquée.</translation>
    </message>
    <message id="contacts_forgotten_activated">
        <source>Forgotten password procedure activated</source>
        <translation>Procédure de mot de passe oublié activée</translation>
    </message>
    <message id="contacts_forgotten_activation_failed">
        <source>Cannot activate forgotten password procedure: </source>
        <translation>Impossible d'activer la procédure de mot de passe oublié : </translation>
    </message>
    <message id="contacts_updated">
        <source>Contact updated</source>
        <translation>Contact mis à jour</translation>
    </message>
    <message id="contacts_deleted">
        <source>Contact deleted</source>
        <translation>Contact supprimé</translation>
    </message>
    <message id="contacts_entrust_data_backup_message">
        <source>You are about to give %1 an access to an encrypted copy of your data. If you have a master password, %1 will not be able to read it. Do you want to proceed?</source>
        <translation>Vous êtes sur le point de donner à %1 un accès à une copie chiffrée de vos données. Si vous avez un mot de passe principal, %1 ne pourra pas les lire. Voulez-vous continuer ?</translation>
    </message>
    <message id="contacts_revoke_data_backup_message">
        <source>%1 will no longer be able to help you recover your data in case you lose all your devices. Do you want to proceed?</source>
        <translation>%1 ne pourra plus vous aider à récupérer vos données si vous perdez l'accès à tous vos appareils. Voulez-vous continuer ?</translation>
    </message>
    <message id="contacts_revoke_password_backup_message">
        <source>%1 will no longer be able to help you reset your master password. Do you want to proceed?</source>
        <translation>%1 ne pourra plus vous aider à réinitialiser votre mot de passe maître. Voulez-vous continuer ?</translation>
    </message>
    <message id="contacts_proceed">
        <source>Proceed</source>
        <translation>Continuer</translation>
    </message>
    <message id="contacts_identity_title">
        <source>With great power comes great responsibility</source>
        <translation>Un grand pouvoir implique une grande responsabilité</translation>
    </message>
    <message id="contacts_identity_message">
        <source>CAREFUL: Before proceeding, make sure that the person who asks you to activate this procedure is indeed %1. Do not trust a simple written message. You must see %1 or talk to him or her on the phone to verify his identity. Without that, you could reveal %1's data to an usurper.</source>
        <translation>ATTENTION : Avant de procéder, assurez-vous que la personne qui vous demande d'activer cette procédure est bien %1. Ne vous fiez pas à un simple message écrit. Vous devez voir %1 ou lui parler au téléphone pour vérifier son identité. Sans ça, vous risqueriez de dévoiler les données de %1 à un usurpateur.</translation>
    </message>
    <message id="contacts_identity_confirm">
        <source>THIS IS %1, PROCEED</source>
        <translation>C'EST %1, CONTINUER</translation>
    </message>
    <message id="contacts_version_question">
        <source>What version of the app is your contact using?</source>
        <translation>Quelle version de l'application votre contact utilise-t-il ?</translation>
    </message>
    <message id="contacts_version_old">
        <source>7.0 to 7.3</source>
        <translation>7.0 à 7.3</translation>
    </message>
    <message id="contacts_version_new">
        <source>7.4 or higher</source>
        <translation>7.4 ou plus</translation>
    </message>
    <message id="contacts_delete_title">
        <source>Delete this trusted contact ?</source>
        <translation>Supprimer ce contact de confiance ?</translation>
    </message>
    <message id="contacts_delete_message">
        <source>This will remove the accounts and backups %1 shares with you and %1 will no longer have access to the accounts you share with him or her.
This DOES NOT delete any shared vault that you could have with this contact.</source>
        <translation>Cela supprimera les comptes et les sauvegardes que %1 partage avec vous et %1 n'aura plus accès aux comptes que vous partagez avec lui ou elle.
Cela NE supprime PAS les dossiers partagés que vous pourriez avoir avec ce contact.</translation>
    </message>
    <message id="contacts_new_name_label">
        <source>New contact name</source>
        <translation>Nom du nouveau contact</translation>
    </message>
    <message id="contacts_invite_title">
        <source>Generate an invitation (1/2)</source>
        <translation>Générer une invitation (1/2)</translation>
    </message>
    <message id="contacts_new_contact_name">
        <source>New trusted contact name</source>
        <translation>Nom du nouveau contact de confiance</translation>
    </message>
    <message id="contacts_my_name">
        <source>Your name for this invitation</source>
        <translation>Votre nom pour cette invitation</translation>
    </message>
    <message id="contacts_next">
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message id="contacts_name_taken">
        <source>Name already taken</source>
        <translation>Ce contact existe déjà</translation>
    </message>
    <message id="contacts_invite_qr_title">
        <source>Generate an invitation (2/2)</source>
        <translation>Générer une invitation (2/2)</translation>
    </message>
    <message id="contacts_invite_show_qr">
        <source>If %1 is next to you, show him/her this QR code to scan or copy.</source>
        <translation>Si %1 est à côté de vous, montrez-lui ce QR code à scanner ou à recopier.</translation>
    </message>
    <message id="contacts_invite_message_title">
        <source>If %1 is not next to you, you can send him/her this message:</source>
        <translation>Si %1 n'est pas à côté de vous, vous pouvez lui envoyez ce message :</translation>
    </message>
    <message id="contacts_invitation_message">
        <source>Hello,
I would like to be able to share password with you via Kelvaro. It is a free and secure password manager app.

Simply click on this link to accept this invitation : %1 .

Notice this link is private and can only be used once. It cannot be shared. It will expire on %2 at %3.</source>
        <translation>Bonjour,
J'aimerais pouvoir partager des mots de passe avec vous via Kelvaro. C'est une application gratuite et sécurisée de gestion de mots de passe.

Cliquez simplement sur ce lien pour accepter cette invitation : %1 .

Notez que ce lien est privé et ne peut être utilisé qu'une seule fois. Il ne peut pas être partagé. Il expirera le %2 à %3.</translation>
    </message>
    <message id="contacts_invite_copy_message">
        <source>Copy Message</source>
        <translation>Copier le Message</translation>
    </message>
    <message id="contacts_message_label">
        <source>Message</source>
        <translation>Message</translation>
        <translatorcomment>same in both languages</translatorcomment>
    </message>
    <message id="contacts_code_label">
        <source>Code</source>
        <translation>Code</translation>
        <translatorcomment>same in both languages</translatorcomment>
    </message>
    <message id="contacts_finish">
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
    <message id="contacts_scan_title">
        <source>Type or scan an invitation code (1/2)</source>
        <translation>Scanner un code d'invitation (1/2)</translation>
    </message>
    <message id="contacts_scan_instruction">
        <source>Type or scan the code generated by your contact</source>
        <translation>Saisissez ou scannez le code généré par votre contact</translation>
    </message>
    <message id="contacts_validate">
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
    <message id="contacts_invitation_cancelled">
        <source>This invitation has been cancelled.</source>
        <translation>Cette invitation a été annulée.</translation>
    </message>
    <message id="contacts_self_invitation">
        <source>You cannot be a trusted contact for yourself.</source>
        <translation>Vous ne pouvez pas être un contact de confiance pour vous-même.</translation>
    </message>
    <message id="contacts_invalid_code">
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message id="contacts_link_bad_format">
        <source>Invalid format</source>
        <translation>Format incorrect</translation>
    </message>
    <message id="contacts_set_name_title">
        <source>Choose the new contact name (2/2)</source>
        <translation>Choisir le nom du nouveau contact (2/2)</translation>
    </message>
    <message id="contacts_added">
        <source>Trusted contact %1 added</source>
        <translation>Contact de confiance %1 ajouté</translation>
    </message>
    <message id="contacts_restore_data_title">
        <source>Send backup to restore</source>
        <translation>Envoyer la sauvegarde à restaurer</translation>
    </message>
    <message id="contacts_restore_password_title">
        <source>Send master password backup to restore</source>
        <translation>Envoyer la sauvegarde du mot de passe principal à restaurer</translation>
    </message>
    <message id="contacts_restore_instruction">
        <source>Send or show this code to %1 for scanning or copying. This code will expire on %2 at %3.</source>
        <translation>Envoyez ou montrer ce code à %1 pour qu'il/elle le scanne ou le recopie. Ce code expirera le %2 à %3.</translation>
    </message>
    <message id="contacts_forgotten_heading">
        <source>Forgotten password (with a trusted contact)</source>
        <translation>Mot de passe oublié (avec un contact de confiance)</translation>
    </message>
    <message id="contacts_forgotten_cannot">
        <source>You cannot activate the password forgotten procedure because you don't have any trusted contact yet.</source>
        <translation>Vous ne pouvez pas activer la procédure de mot de passe oublié car vous n'avez pas encore de contact de confiance.</translation>
    </message>
    <message id="contacts_forgotten_not_activated">
        <source>You have not activated the password forgotten procedure on any of your devices.</source>
        <translation>Vous n'avez pas activé la procédure de mot de passe oublié sur l'un de vos appareils.</translation>
    </message>
    <message id="contacts_forgotten_activate">
        <source>Activate forgotten password procedure</source>
        <translation>Activer la procédure de mot de passe oublié</translation>
    </message>
    <message id="contacts_forgotten_activated_with">
        <source>You have activated the password forgotten procedure with the following contact:</source>
        <translation>Vous avez activé la procédure de mot de passe oublié avec le contact suivant :</translation>
    </message>
    <message id="contacts_forgotten_deactivate">
        <source>Deactivate forgotten password procedure</source>
        <translation>Désactiver la procédure de mot de passe oublié</translation>
    </message>
    <message id="contacts_forgotten_add">
        <source>Add another contact</source>
        <translation>Ajouter un autre contact</translation>
    </message>
    <message id="contacts_forgotten_deactivation_title">
        <source>Forgotten password procedure deactivation</source>
        <translation>Désactivation de la procédure de mot de passe oublié</translation>
    </message>
    <message id="contacts_forgotten_deactivation_message">
        <source>You will not be able to recover your master password from %1 Do you want to proceed?</source>
        <translation>Vous ne pourrez pas récupérer votre mot de passe principal auprès de %1 Voulez-vous continuer ?</translation>
    </message>
    <message id="contacts_forgotten_deactivated">
        <source>Forgotten password procedure deactivated</source>
        <translation>Procédure de mot de passe oublié désactivée</translation>
    </message>
    <message id="contacts_forgotten_deactivation_failed">
        <source>Cannot deactivate forgotten password procedure: </source>
        <translation>Impossible de désactiver la procédure de mot de passe oublié : </translation>
    </message>
    <message id="contacts_picker_none">
        <source>You have no trusted contact yet: a person becomes one by accepting your invitation. Invitations are made from the Trusted contacts tab of the vault.</source>
        <translation>Vous n'avez encore aucun contact de confiance : une personne le devient en acceptant votre invitation. Les invitations se font depuis l'onglet Contacts de confiance du coffre-fort.</translation>
    </message>
    <message id="contacts_picker_title">
        <source>Select a contact</source>
        <translation>Choisir un contact</translation>
    </message>
    <message id="contacts_picker_placeholder">
        <source>Choose a contact from the list</source>
        <translation>Choisissez un contact dans la liste</translation>
    </message>
</context>
</TS>
