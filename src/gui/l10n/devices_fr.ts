<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="devices_perso_explanation">
        <source>This is the list of smartphones, tablets and computers that have a synchronized copy of your vault.</source>
        <translation>Voici la liste des smartphones, tablettes et ordinateurs qui ont une copie synchronisée de votre coffre-fort.</translation>
    </message>
    <message id="devices_perso_warning">
        <source>DANGER! you have not synced your vault on any other device. If there is a problem with this device, your data will be lost forever.</source>
        <translation>DANGER ! Vous n'avez pas synchronisé votre coffre sur un autre appareil. En cas de problème avec cet appareil, vos données seront définitivement perdues.</translation>
    </message>
    <message id="devices_add_tooltip">
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message id="devices_menu_tooltip">
        <source>Device actions</source>
        <translation>Actions sur l'appareil</translation>
    </message>
    <message id="devices_current">
        <source>current</source>
        <translation>actuel</translation>
    </message>
    <message id="devices_missing_status">
        <source>Missing status</source>
        <translation>Statut manquant</translation>
    </message>
    <message id="device_list_added_on">
        <source>Added on: %1</source>
        <translation>Ajouté le : %1</translation>
    </message>
    <message id="last_active">
        <source>Last active %1</source>
        <translation>Dernière activité %1</translation>
    </message>
    <message id="device_list_app_version">
        <source>Kelvaro version: %1</source>
        <translation>Version Kelvaro : %1</translation>
    </message>
    <message id="devices_menu_revoke">
        <source>Revoke device</source>
        <translation>Révoquer l'appareil</translation>
    </message>
    <message id="device_list_revoke_device_title">
        <source>Revoke %1</source>
        <translation>Révoquer %1</translation>
    </message>
    <message id="devices_perso_revoke_message">
        <source>This device will no longer be able to synchronize with this vault but this action will not delete the data stored locally on the device.

If you fear your data may have been compromised, do change all your passwords as soon as possible after the revocation.</source>
        <translation>Cet appareil ne pourra plus synchroniser ce coffre-fort mais cette action n'effacera pas les données stockées localement sur cet appareil.

Si vous craignez que vos données n'aient été compromises, modifiez tous vos mots de passe dès que possible après la révocation.</translation>
    </message>
    <message id="devices_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="devices_revoke">
        <source>Revoke</source>
        <translation>Révoquer</translation>
    </message>
    <message id="devices_done">
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message id="device_list_revoke_device_error">
        <source>Cannot revoke %1</source>
        <translation>Impossible de révoquer %1</translation>
    </message>
    <message id="devices_pairing_title">
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message id="devices_pairing_explanation">
        <source>To allow a new device to import your vault, you must generate a synchronization code by clicking the button below.</source>
        <translation>Pour permettre à un nouvel appareil d'importer votre coffre-fort, vous devez générer un code de synchronisation en cliquant sur le bouton ci-dessous.</translation>
    </message>
    <message id="devices_pairing_generate">
        <source>Generate a device synchronization code</source>
        <translation>Générer un code de synchronisation</translation>
    </message>
    <message id="devices_pairing_instruction">
        <source>Copy or scan this code on your new device from the &quot;Add a vault &gt; Personal &gt; Synchronize&quot; page</source>
        <translation>Copiez ou scannez ce code sur votre nouvel appareil à partir de la page &quot;Ajouter un coffre &gt; Personnel &gt; Synchroniser&quot;</translation>
    </message>
    <message id="devices_pairing_code_label">
        <source>Code</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>Code</translation>
    </message>
    <message id="devices_pairing_leave_title">
        <source>The procedure is not complete</source>
        <translation>La procédure n'est pas terminée</translation>
    </message>
    <message id="devices_pairing_leave_message">
        <source>If you quit now, the pairing procedure will be cancelled.</source>
        <translation>Si vous quittez maintenant, la procédure d'appairage sera annulée.</translation>
    </message>
    <message id="devices_pairing_leave_stay">
        <source>Stay</source>
        <translation>Rester</translation>
    </message>
    <message id="devices_pairing_leave_quit">
        <source>Cancel pairing and quit</source>
        <translation>Annuler l'appairage et quitter</translation>
    </message>
    <message id="devices_pairing_cancelled">
        <source>Pairing procedure cancelled</source>
        <translation>Appairage annulé</translation>
    </message>
    <message id="devices_pairing_cancel_failed">
        <source>Cannot cancel pairing procedure</source>
        <translation>Impossible d'annuler la procédure d'appairage</translation>
    </message>
    <message id="devices_pairing_status_failed">
        <source>Cannot check pairing status</source>
        <translation>Impossible de vérifier l'état de l'appairage</translation>
    </message>
    <message id="devices_pro_explanation">
        <source>This is the list of smartphones, tablets and computers from which you are allowed to access your vault.</source>
        <translation>Voici la liste des smartphones, tablettes et ordinateurs à partir desquels vous êtes autorisés à accéder à votre coffre-fort.</translation>
    </message>
    <message id="devices_pro_warning">
        <source>DANGER! you have not synced your vault on any other device. If there is a problem with this device, and if you've also forgotten your master password, your data will be lost forever.</source>
        <translation>DANGER ! Vous n'avez pas synchronisé votre coffre sur un autre appareil. En cas de problème sur cet appareil, si vous avez également oublié votre mot de passe maître, vos données seront définitivement perdues.</translation>
    </message>
    <message id="devices_pro_unknown_error">
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message id="devices_retry">
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message id="device_list_device_type">
        <source>Type: %1</source>
        <translation>Type : %1</translation>
    </message>
    <message id="device_list_os_version">
        <source>OS: </source>
        <translation>OS : </translation>
    </message>
    <message id="devices_menu_edit">
        <source>Edit device name</source>
        <translation>Modifier le nom de l'appareil</translation>
    </message>
    <message id="devices_rename_label">
        <source>Type new device name</source>
        <translation>Saisissez le nouveau nom de l'appareil</translation>
    </message>
    <message id="device_list_edit_device_error">
        <source>Cannot rename device : %1</source>
        <translation>Impossible de renommer l'appareil : %1</translation>
    </message>
    <message id="devices_pro_revoke_message">
        <source>This device will not be able to connect to this vault anymore. You will still be able to enroll another device. Your data will not be deleted from the server.</source>
        <translation>Cet appareil ne pourra plus se connecter à ce coffre, mais vous pourrez toujours enroller un nouvel appareil. Vos données ne seront pas supprimées du serveur.</translation>
    </message>
    <message id="devices_pro_revoke_disconnected">
        <source>You will be disconnected.</source>
        <translation>Vous serez déconnecté.</translation>
    </message>
    <message id="devices_pro_revoke_only_device">
        <source>DANGER! this is your only device. If you continue, you will lose the ability to reset your master password because this feature only works from an authorized device. Make sure you have not forgotten your master password.</source>
        <translation>DANGER ! C'est votre dernier appareil. Si vous poursuivez, vous ne pourrez plus réinitialiser votre mot de passe maître parce que cette fonctionnalité ne fonctionne qu'à partir d'un appareil autorisé. Assurez-vous de ne pas avoir oublié votre mot de passe maître.</translation>
    </message>
    <message id="exception_pairing_data_too_large">
        <source>This vault is too large to pair a new device with it: a pairing transfer carries at most %1 MB, and the part of the vault that the new device needs at once (up to the last device added or the last renewal of its recovery key) takes %2 MB.</source>
        <translation>Ce coffre-fort est trop volumineux pour y appairer un nouvel appareil : un transfert d'appairage transporte au plus %1 Mo, et la partie du coffre dont le nouvel appareil a besoin d'emblée (jusqu'au dernier appareil ajouté ou au dernier renouvellement de sa clé de récupération) occupe %2 Mo.</translation>
    </message>
</context>
</TS>
