<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="error_generic">
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message id="exception_server_internal_error">
        <source>The server encountered an internal error. Please try again later.</source>
        <translation>Le serveur a rencontré une erreur interne. Veuillez réessayer plus tard.</translation>
    </message>
    <message id="exception_time_out_api">
        <source>The server did not answer in time. Please check your internet connection.</source>
        <translation>Le serveur n'a pas répondu à temps. Veuillez vérifier votre connexion internet.</translation>
    </message>
    <message id="exception_deprecated_app">
        <source>Your app is not up to date.</source>
        <translation>Votre application n'est pas à jour.</translation>
    </message>
    <message id="exception_unexpected_api_result">
        <source>Network error: %1</source>
        <translation>Erreur réseau : %1</translation>
    </message>
    <message id="exception_no_data_backup_for_this_contact">
        <source>This contact holds no backup of your data.</source>
        <translation>Ce contact ne détient aucune sauvegarde de vos données.</translation>
    </message>
    <message id="exception_cannot_decrypt_backup_data">
        <source>The data backup could not be decrypted.</source>
        <translation>La sauvegarde de données n'a pas pu être déchiffrée.</translation>
    </message>
    <message id="exception_no_master_password_backup_for_this_contact">
        <source>This contact holds no backup of your master password.</source>
        <translation>Ce contact ne détient aucune sauvegarde de votre mot de passe maître.</translation>
    </message>
    <message id="exception_password_backup_failed">
        <source>The backup of your master password failed.</source>
        <translation>La sauvegarde de votre mot de passe maître a échoué.</translation>
    </message>
    <message id="exception_biometry_not_used">
        <source>Biometric unlocking is not enabled for this vault.</source>
        <translation>Le déverrouillage biométrique n'est pas activé pour ce coffre-fort.</translation>
    </message>
    <message id="exception_biometric_failed_decryption">
        <source>The biometric key could not decrypt your vault.</source>
        <translation>La clé biométrique n'a pas pu déchiffrer votre coffre-fort.</translation>
    </message>
    <message id="exception_biometric_ok_but_corrupt">
        <source>Biometric authentication succeeded but the stored key is corrupted.</source>
        <translation>L'authentification biométrique a réussi mais la clé enregistrée est corrompue.</translation>
    </message>
    <message id="exception_biometric_cancelled_by_user">
        <source>Biometric authentication was cancelled.</source>
        <translation>L'authentification biométrique a été annulée.</translation>
    </message>
    <message id="exception_biometric_failed_auth">
        <source>Biometric authentication failed.</source>
        <translation>L'authentification biométrique a échoué.</translation>
    </message>
    <message id="exception_biometric_lockout">
        <source>Too many biometric attempts. Biometry is temporarily locked.</source>
        <translation>Trop de tentatives biométriques. La biométrie est temporairement bloquée.</translation>
    </message>
    <message id="exception_biometric_security_update_required">
        <source>A security update is required before biometry can be used.</source>
        <translation>Une mise à jour de sécurité est nécessaire avant d'utiliser la biométrie.</translation>
    </message>
    <message id="exception_biometric_device_busy">
        <source>The biometric device is busy. Please try again.</source>
        <translation>Le capteur biométrique est occupé. Veuillez réessayer.</translation>
    </message>
    <message id="exception_biometric_missing_device">
        <source>No biometric device was found.</source>
        <translation>Aucun capteur biométrique n'a été trouvé.</translation>
    </message>
    <message id="exception_biometric_not_enrolled">
        <source>No biometric data is enrolled on this device.</source>
        <translation>Aucune donnée biométrique n'est enregistrée sur cet appareil.</translation>
    </message>
    <message id="exception_biometric_disabled_by_policy">
        <source>Biometry is disabled by a security policy.</source>
        <translation>La biométrie est désactivée par une stratégie de sécurité.</translation>
    </message>
    <message id="exception_biometric_other">
        <source>Biometric authentication failed: %1</source>
        <translation>L'authentification biométrique a échoué : %1</translation>
    </message>
    <message id="exception_biometry_setup">
        <source>Biometric unlocking could not be set up.</source>
        <translation>Le déverrouillage biométrique n'a pas pu être configuré.</translation>
    </message>
    <message id="exception_connector_connection_refused">
        <source>Connection refused by partner: error %1.</source>
        <translation>Connexion refusée par le partenaire : erreur %1.</translation>
    </message>
    <message id="exception_bad_crypto_format">
        <source>The format of the encrypted data was not the expected one. Please update your application.</source>
        <translation>Le format des données cryptées n'était pas celui attendu. Veuillez mettre à jour votre application.</translation>
    </message>
    <message id="exception_csv_wrong_format">
        <source>Wrong CSV format: %1</source>
        <translation>Format CSV incorrect : %1</translation>
    </message>
    <message id="exception_csv_empty">
        <source>The CSV file is empty.</source>
        <translation>Le fichier CSV est vide.</translation>
    </message>
    <message id="exception_not_keepass_file">
        <source>This file is not a KeePass XML export.</source>
        <translation>Ce fichier n'est pas un export XML KeePass.</translation>
    </message>
    <message id="exception_read_files_directory">
        <source>Cannot read the data storage folder (type 3). Please contact our support.</source>
        <translation>Impossible d'accéder au dossier de stockage des données (type 3). Veuillez contacter notre support.</translation>
    </message>
    <message id="exception_pro_server_not_found">
        <source>Kelvaro PRO route not found.</source>
        <translation>Une route Kelvaro PRO n'a pas été trouvée.</translation>
    </message>
    <message id="exception_unauthorized_email_address">
        <source>Unauthorized email address.</source>
        <translation>Adresse email non autorisée.</translation>
    </message>
    <message id="exception_unauthorized_os">
        <source>You are not authorized to use your PRO vault on this platform.</source>
        <translation>Vous n'êtes pas autorisés à utiliser votre coffre-fort PRO sur cette plateforme.</translation>
    </message>
    <message id="exception_device_revoked">
        <source>Your device was revoked.</source>
        <translation>Votre appareil a été révoqué.</translation>
    </message>
    <message id="exception_revoked_by_admin">
        <source>Your device was deactivated by an administrator.</source>
        <translation>Votre appareil a été désactivé par un administrateur.</translation>
    </message>
    <message id="exception_new_email_address">
        <source>Your e-mail address has changed.</source>
        <translation>Votre adresse e-mail a changé.</translation>
    </message>
    <message id="exception_pending_authorization">
        <source>Pending authorization.</source>
        <translation>Autorisation en attente</translation>
    </message>
    <message id="exception_pending_admin_authorization">
        <source>Waiting for an administrator authorization.</source>
        <translation>En attente d'autorisation d'un administrateur.</translation>
    </message>
    <message id="exception_wrong_validation_code">
        <source>Wrong validation code.</source>
        <translation>Code de validation erroné</translation>
    </message>
    <message id="exception_expired_code">
        <source>Your code has expired.</source>
        <translation>Votre code a expiré.</translation>
    </message>
    <message id="exception_bad_device_challenge_response">
        <source>The private key of your device seems corrupted.</source>
        <translation>La clé privée de votre appareil semble corrompue.</translation>
    </message>
    <message id="exception_auth_blocked">
        <source>Too many failed attempts. Please try again in %1s.</source>
        <translation>Trop de tentatives échouées. Veuillez réessayer dans %1s.</translation>
    </message>
    <message id="exception_outdated_data">
        <source>Your data is outdated. Please synchronize and try again.</source>
        <translation>Vos données ne sont pas à jour. Veuillez synchroniser puis réessayer.</translation>
    </message>
    <message id="exception_password_reset_not_yet_authorized">
        <source>Your password reset request has not been authorized yet.</source>
        <translation>Votre demande de réinitialisation du mot de passe n'a pas encore été autorisée.</translation>
    </message>
    <message id="exception_password_reset_not_found">
        <source>No password reset request was found.</source>
        <translation>Aucune demande de réinitialisation du mot de passe n'a été trouvée.</translation>
    </message>
    <message id="exception_password_reset_bad_token">
        <source>The password reset request is invalid.</source>
        <translation>La demande de réinitialisation du mot de passe n'est pas valide.</translation>
    </message>
    <message id="exception_password_reset_expired_token">
        <source>The password reset request has expired.</source>
        <translation>La demande de réinitialisation du mot de passe a expiré.</translation>
    </message>
    <message id="exception_shared_vault_access_denied">
        <source>Your access level in this shared vault does not allow this operation.</source>
        <translation>Votre niveau d'accès à ce coffre-fort partagé ne permet pas cette opération.</translation>
    </message>
    <message id="exception_last_owner">
        <source>You are the last owner of this shared vault.</source>
        <translation>Vous êtes le dernier propriétaire de ce coffre-fort partagé.</translation>
    </message>
    <message id="exception_unable_to_decrypt_pro_shared_vault">
        <source>Unable to decrypt shared vault %1.</source>
        <translation>Impossible de déchiffrer le coffre-fort partagé %1.</translation>
    </message>
    <message id="exception_shared_vault_secret_key_decryption">
        <source>Error on the shared vault %1. An unauthorized person may be trying to access it.</source>
        <translation>Erreur sur le coffre-fort partagé %1. Une personne non-autorisée tente peut-être d'y accéder.</translation>
    </message>
    <message id="exception_forbidden_operation_when_offline">
        <source>This operation is forbidden when offline to avoid inconsistencies.</source>
        <translation>Cette opération est interdite hors ligne pour éviter des incohérences.</translation>
    </message>
    <message id="exception_revoked_contact">
        <source>This trusted contact has been revoked.</source>
        <translation>Ce contact de confiance a été révoqué.</translation>
    </message>
    <message id="exception_pending_invitation">
        <source>This invitation is still pending.</source>
        <translation>Cette invitation est toujours en attente.</translation>
    </message>
    <message id="exception_shared_vault_access_revoked">
        <source>Your access to this shared vault has been revoked.</source>
        <translation>Votre accès à ce coffre-fort partagé a été révoqué.</translation>
    </message>
    <message id="exception_shared_vault_missing">
        <source>This shared vault no longer exists.</source>
        <translation>Ce coffre-fort partagé n'existe plus.</translation>
    </message>
    <message id="exception_contact_message_decryption">
        <source>Some objects sent by %1 could not be decrypted</source>
        <translation>Certains objets envoyés par %1 n'ont pas pu être déchiffrés.</translation>
    </message>
    <message id="exception_self_invitation">
        <source>You cannot be a trusted contact for yourself.</source>
        <translation>Vous ne pouvez pas être un contact de confiance pour vous-même.</translation>
    </message>
    <message id="exception_contact_invitation_revoked">
        <source>This invitation has been cancelled.</source>
        <translation>Cette invitation a été annulée.</translation>
    </message>
    <message id="exception_incomplete_server_update">
        <source>The synchronization with the server is incomplete. Please try again.</source>
        <translation>La synchronisation avec le serveur est incomplète. Veuillez réessayer.</translation>
    </message>
    <message id="exception_wrong_master_password">
        <source>Wrong master password.</source>
        <translation>Mot de passe maître erroné</translation>
    </message>
    <message id="exception_corrupted_vault_data">
        <source>Your data cannot be decrypted, it might be corrupted. Please contact our support.</source>
        <translation>Impossible de déchiffrer vos données. Elles ont peut-être été corrompues. Veuillez contacter notre support.</translation>
    </message>
    <message id="exception_vault_locked">
        <source>This vault is locked.</source>
        <translation>Ce coffre-fort est verrouillé.</translation>
    </message>
    <message id="exception_decryption">
        <source>The data could not be decrypted.</source>
        <translation>Les données n'ont pas pu être déchiffrées.</translation>
    </message>
    <message id="exception_missing_vault_sync_id">
        <source>Your vault misses a technical id, please unlock it again.</source>
        <translation>Il manque un identifiant technique dasn votre coffre-fort, veuillez le déverouiller à nouveau.</translation>
    </message>
    <message id="exception_move_shared_vault_inside_shared_vault">
        <source>Cannot move a shared folder to another shared folder</source>
        <translation>Impossible de déplacer un dossier partagé dans un autre dossier partagé</translation>
    </message>
    <message id="exception_cannot_share_folder_containing_shared_folder">
        <source>A folder containing a shared folder cannot be shared.</source>
        <translation>Un dossier contenant un dossier partagé ne peut pas être partagé.</translation>
    </message>
    <message id="exception_password_change_aborted">
        <source>The password was not set because your data backup could not be updated (maybe an internet connection error).</source>
        <translation>Le mot de passe n'a pas été configuré car votre sauvegarde de données n'a pas pu être mise-à-jour (peut-être un problème de connexion internet).</translation>
    </message>
    <message id="exception_http_transport">
        <source>HttpTransportException: %1 request to %2 threw %3</source>
        <translation>HttpTransportException: La requête %1 à %2 a lancé l'erreur %3</translation>
    </message>
    <message id="exception_physical_transfer_bad_id">
        <source>Incorrect code (first part)</source>
        <translation>Code incorrect (première partie)</translation>
    </message>
    <message id="exception_physical_transfer_bad_code">
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message id="exception_physical_transfer_expired">
        <source>Expired code</source>
        <translation>Code expiré</translation>
    </message>
    <message id="exception_physical_transfer_consumed">
        <source>This code has already been consumed</source>
        <translation>Ce code a déjà été consommé</translation>
    </message>
    <message id="exception_cannot_open_browser">
        <source>Error opening %1</source>
        <translation>Erreur d'ouverture de %1</translation>
    </message>
    <message id="relative_time_moment">
        <source>a moment ago</source>
        <translation>il y a moins d'une minute</translation>
    </message>
    <message id="relative_time_minute">
        <source>a minute ago</source>
        <translation>il y a environ une minute</translation>
    </message>
    <message id="relative_time_minutes" numerus="yes">
        <source>%n minutes ago</source>
        <translation>
            <numerusform>il y a %n minute</numerusform>
            <numerusform>il y a %n minutes</numerusform>
        </translation>
    </message>
    <message id="relative_time_hour">
        <source>about an hour ago</source>
        <translation>il y a environ une heure</translation>
    </message>
    <message id="relative_time_hours" numerus="yes">
        <source>%n hours ago</source>
        <translation>
            <numerusform>il y a %n heure</numerusform>
            <numerusform>il y a %n heures</numerusform>
        </translation>
    </message>
    <message id="relative_time_day">
        <source>a day ago</source>
        <translation>il y a environ un jour</translation>
    </message>
    <message id="relative_time_days" numerus="yes">
        <source>%n days ago</source>
        <translation>
            <numerusform>il y a %n jour</numerusform>
            <numerusform>il y a %n jours</numerusform>
        </translation>
    </message>
    <message id="relative_time_month">
        <source>about a month ago</source>
        <translation>il y a environ un mois</translation>
    </message>
    <message id="relative_time_months" numerus="yes">
        <source>%n months ago</source>
        <translation>
            <numerusform>il y a %n mois</numerusform>
            <numerusform>il y a %n mois</numerusform>
        </translation>
    </message>
    <message id="relative_time_year">
        <source>about a year ago</source>
        <translation>il y a un an</translation>
    </message>
    <message id="relative_time_years" numerus="yes">
        <source>%n years ago</source>
        <translation>
            <numerusform>il y a %n an</numerusform>
            <numerusform>il y a %n ans</numerusform>
        </translation>
    </message>
    <message id="folder_tree_root_folder">
        <source>Root folder</source>
        <translation>Dossier racine</translation>
    </message>
    <message id="pro_setup_bank_verification">
        <source>Verifying %1...</source>
        <translation>Vérification de %1...</translation>
    </message>
    <message id="dialog_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="dialog_save">
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message id="dialog_ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="dialog_delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="dialog_field_required">
        <source>This field is required</source>
        <translation>Ce champ est requis</translation>
    </message>
    <message id="folder_creation_dialog_name">
        <source>Folder name</source>
        <translation>Nom du dossier</translation>
    </message>
    <message id="account_picker_title">
        <source>Select an account</source>
        <translation>Choisissez un compte</translation>
    </message>
    <message id="url_dialog_title">
        <source>Connect a new device</source>
        <translation>Connecter un nouvel appareil</translation>
    </message>
    <message id="url_dialog_body">
        <source>Scan this QR code or copy this URL on your new device.</source>
        <translation>Scannez ce QR code ou copiez cette URL sur votre nouvel appareil.</translation>
    </message>
    <message id="url_dialog_copy_label">
        <source>Url</source>
        <translation>Url</translation>
    </message>
    <message id="pdf_view_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="pdf_view_terms_title">
        <source>Terms and Conditions of Use</source>
        <translation>Conditions Générales d'Utilisation</translation>
    </message>
    <message id="pdf_view_privacy_title">
        <source>Privacy policy</source>
        <translation>Charte de données personnelles</translation>
    </message>
    <message id="pdf_view_download_failed">
        <source>The document could not be downloaded.</source>
        <translation>Le document n'a pas pu être téléchargé.</translation>
    </message>
    <message id="pdf_view_retry">
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message id="clipboard_button_tooltip">
        <source>Copy %1</source>
        <translation>Copier le %1</translation>
    </message>
    <message id="clipboard_button_copied">
        <source>%1 copied to clipboard</source>
        <translation>%1 copié dans le presse-papier</translation>
    </message>
    <message id="clipboard_button_failed">
        <source>Could not copy content to clipboard.</source>
        <translation>La copie dans le presse-papier a échoué.</translation>
    </message>
    <message id="obscure_button_show">
        <source>Show %1</source>
        <translation>Montrer le %1</translation>
    </message>
    <message id="obscure_button_hide">
        <source>Hide %1</source>
        <translation>Cacher le %1</translation>
    </message>
    <message id="search_footer_hint">
        <source>Search in my list</source>
        <translation>Rechercher dans ma liste</translation>
    </message>
    <message id="search_footer_clear">
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message id="sync_button_offline">
        <source>No network connection</source>
        <translation>Pas de connexion réseau</translation>
    </message>
    <message id="sync_button_syncing">
        <source>Synchronising</source>
        <translation>Synchronisation en cours</translation>
    </message>
    <message id="sync_button_success">
        <source>Synchronised</source>
        <translation>Synchronisé</translation>
    </message>
    <message id="sync_button_failure">
        <source>Retry synchronization</source>
        <translation>Réessayer la synchronisation</translation>
    </message>
    <message id="offline_warning_title">
        <source>!!! OFFLINE MODE !!!</source>
        <translation>!!! MODE HORS-LIGNE !!!</translation>
    </message>
    <message id="offline_warning_body">
        <source>Your changes will NOT be saved if you lock your vault or quit the app before syncing.</source>
        <translation>Vos changements ne seront PAS enregistrés si vous verrouillez votre coffre ou si vous quittez l'application avant de les avoir synchronisés.</translation>
    </message>
    <message id="suggestion_row_previous">
        <source>Previous suggestions</source>
        <translation>Suggestions précédentes</translation>
    </message>
    <message id="suggestion_row_next">
        <source>More suggestions</source>
        <translation>Plus de suggestions</translation>
    </message>
    <message id="qr_button_scan">
        <source>Scan</source>
        <translation>Scanner</translation>
    </message>
    <message id="qr_button_unavailable">
        <source>Scanning a QR code is not available on this computer: type or paste the code.</source>
        <translation>La lecture d'un QR code n'est pas disponible sur cet ordinateur : saisissez ou collez le code.</translation>
    </message>
    <message id="qr_button_unavailable_address">
        <source>Scanning a QR code is not available on this computer: type or paste the address.</source>
        <translation>La lecture d'un QR code n'est pas disponible sur cet ordinateur : saisissez ou collez l'adresse.</translation>
    </message>
    <message id="qr_code_unavailable">
        <source>The QR code cannot be shown.</source>
        <translation>Le QR code ne peut pas être affiché.</translation>
    </message>
    <message id="add_field_button_label">
        <source>Add a field</source>
        <translation>Ajouter un champ</translation>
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
        <translation>La force du mot de passe n'a pas pu être évaluée. Veuillez nous contacter.</translation>
    </message>
    <message id="strength_description_green">
        <source>The password associated with this account is strong and unique. That's perfect!</source>
        <translation>Le mot de passe associé à ce compte est fort et unique. C'est parfait !</translation>
    </message>
    <message id="strength_description_orange">
        <source>The password associated with this account is somewhat weak (but no reused). It would be better to change it.</source>
        <translation>Le mot de passe associé à ce compte est assez faible (mais non réutilisé). Il serait préférable de le changer.</translation>
    </message>
    <message id="strength_description_orange_medium_and_duplicate">
        <source>The password associated with this account is somewhat weak and reused %1 times. It would be better to change it.</source>
        <translation>Le mot de passe associé à ce compte est assez faible et réutilisé %1 fois. Il serait préférable de le changer.</translation>
    </message>
    <message id="strength_description_orange_strong_but_duplicate">
        <source>The password associated with this account is strong but reused %1 times. It would be better to change it.</source>
        <translation>Le mot de passe associé à ce compte est fort mais réutilisé %1 fois. Il serait préférable de le changer.</translation>
    </message>
    <message id="strength_description_red">
        <source>The password associated with this account is very weak (but not reused). We advise you to change it as soon as possible.</source>
        <translation>Le mot de passe associé à ce compte est très faible (mais not reused). Nous vous conseillons de le changer au plus vite.</translation>
    </message>
    <message id="strength_description_red_weak_and_duplicate">
        <source>The password associated with this account is very weak and also reused %1 times. We advise you to change it as soon as possible.</source>
        <translation>Le mot de passe associé à ce compte est très faible et également réutilisé %1 fois. Nous vous conseillons de le changer au plus vite.</translation>
    </message>
    <message id="strength_description_red_medium_but_duplicate">
        <source>The password associated with this account is somewhat weak but reused %1 times. We advise you to change it as soon as possible.</source>
        <translation>Le mot de passe associé à ce compte est assez faible mais réutilisé %1 fois. Nous vous conseillons de le changer au plus vite.</translation>
    </message>
    <message id="strength_description_red_strong_but_duplicate">
        <source>The password associated with this account is strong but reused %1 times. We advise you to change it as soon as possible.</source>
        <translation>Le mot de passe associé à ce compte est fort mais réutilisé %1 fois. Nous vous conseillons de le changer au plus vite.</translation>
    </message>
    <message id="app_update_title_blocking">
        <source>Please update Kelvaro</source>
        <translation>Veuillez mettre à jour Kelvaro</translation>
    </message>
    <message id="app_update_title_available">
        <source>A new version of Kelvaro is available</source>
        <translation>Une nouvelle version d'Kelvaro est disponible</translation>
    </message>
    <message id="app_update_body_blocking">
        <source>This is mandatory for security and app quality reasons.</source>
        <translation>Ceci est obligatoire pour des questions de sécurité et de qualité de l'application.</translation>
    </message>
    <message id="app_update_body_recommended">
        <source>Updating is recommended for all users for security and app quality reasons.</source>
        <translation>Mettre-à-jour est recommandé à tous les utilisateurs pour des questions de sécurité et de qualité de l'application.</translation>
    </message>
    <message id="app_update_current_version">
        <source>Current version: </source>
        <translation>Version actuelle : </translation>
    </message>
    <message id="app_update_expected_version">
        <source>Expected minimum version: </source>
        <translation>Version minimum attendue : </translation>
    </message>
    <message id="app_update_later">
        <source>LATER</source>
        <translation>PLUS TARD</translation>
    </message>
    <message id="app_update_update">
        <source>UPDATE</source>
        <translation>METTRE À JOUR</translation>
    </message>
    <message id="emergency_more_information">
        <source>Click here for more information.</source>
        <translation>Cliquez ici pour en savoir plus.</translation>
    </message>
    <message id="emergency_closed_title">
        <source>Urgent message</source>
        <translation>Message urgent</translation>
    </message>
    <message id="emergency_default_text">
        <source>The Kelvaro team is currently working on the resolution of an incident.</source>
        <translation>L'équipe Kelvaro travaille sur la résolution d'un incident en cours.</translation>
    </message>
    <message id="emergency_expand">
        <source>Show the message</source>
        <translation>Afficher le message</translation>
    </message>
    <message id="emergency_collapse">
        <source>Hide the message</source>
        <translation>Masquer le message</translation>
    </message>
    <message id="support_title">
        <source>Contact support</source>
        <translation>Contacter le support</translation>
    </message>
    <message id="support_new_prefilled_email">
        <source>New prefilled email</source>
        <translation>Nouvel email prérempli</translation>
    </message>
    <message id="support_logs_placeholder">
        <source>[Please copy the logs here]</source>
        <translation>[Copiez les logs ici]</translation>
    </message>
    <message id="support_mail_subject">
        <source>About Kelvaro</source>
        <translation>À propos d'Kelvaro</translation>
    </message>
    <message id="support_no_mail_app">
        <source>You have no configured mail app.</source>
        <translation>Vous n'avez pas d'application de messagerie configurée.</translation>
    </message>
    <message id="support_or">
        <source>OR</source>
        <translation>OU</translation>
    </message>
    <message id="support_send_email_to">
        <source>Send an email to </source>
        <translation>Envoyez un email à </translation>
    </message>
    <message id="support_add_context">
        <source>Add the context information:</source>
        <translation>Ajoutez les informations de contexte :</translation>
    </message>
    <message id="support_app_context">
        <source>App context</source>
        <translation>Contexte de l'application</translation>
    </message>
    <message id="support_join_logs">
        <source>Join the app's logs:</source>
        <translation>Joignez les logs de l'application :</translation>
    </message>
    <message id="support_copy_logs">
        <source>Copy app logs</source>
        <translation>Copier les logs de l'application</translation>
    </message>
    <message id="support_copy_failed">
        <source>Could not copy content to clipboard.</source>
        <translation>La copie dans le presse-papier a échoué.</translation>
    </message>
    <message id="support_logs_copied">
        <source>App logs copied to clipboard.</source>
        <translation>Logs de l'application copiés dans le presse-papier.</translation>
    </message>
    <message id="support_device_info_failed">
        <source>Unable to retrieve device info:
</source>
        <translation>Impossible de récupérer les infos sur l'appareil :
</translation>
    </message>
    <message id="support_close">
        <source>CLOSE</source>
        <translation>FERMER</translation>
    </message>
    <message id="global_settings_feedback_body">
        <source>Hello,
[Your message here]


%1


Here are the app's logs:

%2</source>
        <translation>Bonjour,
[Votre message ici]


%1


Voci les logs de l'application :

%2</translation>
    </message>
    <message id="rating_title_perso">
        <source>Kelvaro is free.
Could you help us in return by rating the app?</source>
        <translation>Kelvaro est gratuit.
Pouvez-vous nous aider en retour en notant l'application ?</translation>
    </message>
    <message id="rating_title_pro">
        <source>Help Kelvaro to get known by rating the app?</source>
        <translation>Aider Kelvaro à se faire connaître en notant l'application ?</translation>
    </message>
    <message id="rating_later">
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message id="rating_rate">
        <source>Rate in Microsoft Store</source>
        <translation>Noter dans le Microsoft Store</translation>
    </message>
    <message id="vault_list_welcome">
        <source>Welcome to Kelvaro, the password vault for teams and families.</source>
        <translation>Bienvenue dans Kelvaro, le coffre-fort de mots de passe pour les équipes et les familles.</translation>
    </message>
    <message id="vault_list_add_vault">
        <source>Add a vault</source>
        <translation>Ajouter un coffre-fort</translation>
    </message>
    <message id="vault_list_browser_extension_tooltip">
        <source>Browser extension setups</source>
        <translation>Configurations d&apos;extension de navigateur</translation>
    </message>
    <message id="vault_list_settings_tooltip">
        <source>Access global settings</source>
        <translation>Accéder aux paramètres généraux</translation>
    </message>
    <message id="vault_list_menu_delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="vault_list_delete_perso_title">
        <source>Remove this vault?</source>
        <translation>Supprimer ce coffre-fort ?</translation>
    </message>
    <message id="vault_list_delete_perso_text">
        <source>Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever.</source>
        <translation>Vos données seront effacées sur cet appareil. Si vous n&apos;avez pas synchronisé votre coffre-fort sur un autre appareil, toutes vos données seront définitivement perdues !</translation>
    </message>
    <message id="vault_list_delete_pro_title">
        <source>Delete vault on this device</source>
        <translation>Supprimer le coffre-fort sur cet appareil</translation>
    </message>
    <message id="vault_list_delete_pro_text">
        <source>You will loose the ability to use the password forgotten procedure if this is your last authorized device.</source>
        <translation>Vous perdrez la faculté d&apos;utiliser la procédure de mot de passe oublié s&apos;il s&apos;agit de votre dernier appareil autorisé.</translation>
    </message>
    <message id="vault_list_delete_failed">
        <source>The vault deletion failed</source>
        <translation>La suppression du coffre a échoué</translation>
    </message>
    <message id="unlock_biometric_prompt">
        <source>Unlock vault</source>
        <translation>Déverrouiller le coffre</translation>
    </message>
    <message id="unlock_biometric_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="unlock_password_message">
        <source>Type your master password to continue</source>
        <translation>Saisissez votre mot de passe maître pour continuer</translation>
    </message>
    <message id="unlock_password_forgotten">
        <source>Forgotten password</source>
        <translation>Mot de passe oublié</translation>
    </message>
    <message id="unlock_password_continue">
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message id="unlock_password_wrong">
        <source>Wrong password</source>
        <translation>Mot de passe erronné</translation>
    </message>
    <message id="unlock_password_too_many_attempts">
        <source>Too many attempts, retry in </source>
        <translation>Trop de tentatives erronées, réessayez dans </translation>
    </message>
    <message id="unlock_error_pending_admin_authorization">
        <source>Waiting for an administrator authorization.</source>
        <translation>En attente d&apos;autorisation d&apos;un administrateur.</translation>
    </message>
    <message id="unlock_error_deactivated_by_admin">
        <source>Your device was deactivated by an administrator.</source>
        <translation>Votre appareil a été désactivé par un administrateur.</translation>
    </message>
    <message id="unlock_error_device_revoked">
        <source>Your device was revoked.</source>
        <translation>Votre appareil a été révoqué.</translation>
    </message>
    <message id="unlock_error_connection_issue">
        <source>You have no internet connection.</source>
        <translation>Vous n&apos;êtes pas connecté à internet.</translation>
    </message>
    <message id="unlock_error_outdated_biometric_password">
        <source>Biometric setup is outdated, please use your password to reconfigure.</source>
        <translation>Configuration biométrique obsolète, veuillez utiliser votre mot de passe pour reconfigurer.</translation>
    </message>
    <message id="unlock_error_outdated_biometric_password_temporized">
        <source>Biometric setup outdated, your vault is temporarily blocked. Please retry in a few minutes.</source>
        <translation>Configuration biométrique obsolète, votre coffre-fort est temporairement bloqué, veuillez réessayer dans quelques minutes.</translation>
    </message>
    <message id="unlock_error_unknown">
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message id="master_password_choose_title">
        <source>Choose a master password</source>
        <translation>Choisissez un mot de passe maître</translation>
    </message>
    <message id="master_password_proposal_heading">
        <source>You could take inspiration from this passphrase:</source>
        <translation>Vous pourriez vous inspirer de cette phrase de passe :</translation>
    </message>
    <message id="master_password_regenerate">
        <source>Regenerate</source>
        <translation>Regénérer</translation>
    </message>
    <message id="master_password_rule_pro">
        <source>Password should contain at least 12 characters, 1 lowercase, 1 uppercase, 1 digit and 1 special character.</source>
        <translation>Le mot de passe doit contenir au moins 12 caractères, 1 minuscule, 1 majuscule, 1 chiffre et 1 caractère spécial.</translation>
    </message>
    <message id="master_password_field_label">
        <source>Your vault&apos;s password</source>
        <translation>Mot de passe de votre coffre</translation>
    </message>
    <message id="master_password_repeat_label">
        <source>Repeat password</source>
        <translation>Confirmer le mot de passe</translation>
    </message>
    <message id="master_password_mismatch">
        <source>The entered passwords are different</source>
        <translation>Les mots de passe saisis sont différents</translation>
    </message>
    <message id="master_password_submit">
        <source>I will not forget this password</source>
        <translation>Je n&apos;oublierai pas ce mot de passe</translation>
    </message>
    <message id="create_vault_heading">
        <source>Vault setup</source>
        <translation>Configuration d&apos;un coffre-fort</translation>
    </message>
    <message id="create_vault_personal_title">
        <source>PERSONAL vault</source>
        <translation>Coffre-fort PERSONNEL</translation>
    </message>
    <message id="create_vault_personal_description">
        <source>Free of charge and with no registration required, the PERSONAL vault stores your data on your devices.
You can synchronise your vault on all your devices thanks to an end-to-end encrypted cloud system that is totally inviolable and completely confidential. By design, not even Kelvaro employees can decrypt it.</source>
        <translation>Gratuit et sans inscription, le coffre-fort PERSONNEL stocke vos données sur vos appareils.
Vous pouvez synchroniser votre coffre-fort sur tous vos appareils grâce à un système cloud chiffré de bout en bout, totalement inviolable et parfaitement confidentiel. Par conception, même les employés d&apos;Kelvaro ne peuvent pas les déchiffrer.</translation>
    </message>
    <message id="create_vault_pro_title">
        <source>PRO vault</source>
        <translation>Coffre-fort PRO</translation>
    </message>
    <message id="create_vault_pro_description">
        <source>Administered and monitored by your employer, this vault is intended for corporate use. Your data remains private and extremely secure, but your employer can see statistics on your usage to better support you.</source>
        <translation>Administré et monitoré par votre employeur, ce coffre-fort est destiné à un usage en entreprise. Vos données restent privées et totalment sécurisée, mais votre employeur peut voir des statistiques sur vos usages pour mieux vous accompagner.</translation>
    </message>
    <message id="create_vault_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="create_vault_continue">
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message id="create_vault_back">
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message id="create_vault_pro_dns_failed">
        <source>This URL cannot be resolved (failed DNS lookup).</source>
        <translation>Cette URL ne peut pas être résolue (échec DNS).</translation>
    </message>
    <message id="create_vault_pro_not_registered">
        <source>This URL is not registered with Kelvaro and is therefore not authorized.</source>
        <translation>Cette URL n&apos;est pas enregistrée auprès d&apos;Kelvaro et n&apos;est donc pas autorisée.</translation>
    </message>
    <message id="create_perso_vault_new_heading">
        <source>New to Kelvaro</source>
        <translation>Nouveau sur Kelvaro</translation>
    </message>
    <message id="create_perso_vault_virgin">
        <source>Create a new virgin vault</source>
        <translation>Créer un nouveau coffre-fort vierge</translation>
    </message>
    <message id="create_perso_vault_existing_heading">
        <source>Already Kelvaroer</source>
        <translation>Déjà Kelvaroer</translation>
    </message>
    <message id="create_perso_vault_sync">
        <source>Synchronize my existing vault from another device</source>
        <translation>Synchroniser mon coffre-fort existant depuis un autre appareil</translation>
    </message>
    <message id="create_perso_vault_recover">
        <source>Recover my vault that was backed up at one of my trusted contacts</source>
        <translation>Récupérer mon coffre-fort sauvegardé chez l&apos;un de mes contacts de confiance</translation>
    </message>
    <message id="create_virgin_vault_name_label">
        <source>Name of your vault</source>
        <translation>Nom de votre coffre-fort</translation>
    </message>
    <message id="create_virgin_vault_name_hint">
        <source>Eg. John</source>
        <translation>Ex. Jean</translation>
    </message>
    <message id="create_virgin_vault_terms_prefix">
        <source>I agree to the </source>
        <translation>J&apos;accepte les </translation>
    </message>
    <message id="create_virgin_vault_terms_link">
        <source>terms and conditions of use</source>
        <translation>conditions générales d&apos;utilisation</translation>
    </message>
    <message id="create_virgin_vault_finish">
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
    <message id="vault_name_already_in_use_exception">
        <source>Name &quot;%1&quot; is already used.</source>
        <translation>Le nom &quot;%1&quot; est déjà utilisé.</translation>
    </message>
    <message id="vault_created">
        <source>Vault %1 created</source>
        <translation>Coffre-fort %1 créé</translation>
    </message>
    <message id="choose_vault_to_unlock_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="choose_vault_to_unlock_totp">
        <source>Choose the vault in which to add this TOTP code.</source>
        <translation>Choisissez le coffre-fort dans lequel vous voulez ajouter ce code TOTP.</translation>
    </message>
    <message id="choose_vault_to_unlock_connector">
        <source>Choose the vault associated with this connection / in which to import this connection.</source>
        <translation>Choisissez le coffre-fort associé à cette connexion / dans lequel importer cette connexion.</translation>
    </message>
    <message id="choose_vault_to_unlock_contact">
        <source>Choose the vault in which to add this contact.</source>
        <translation>Choisissez le coffre-fort dans lequel ajouter ce contact.</translation>
    </message>
    <message id="account_form_creation_title">
        <source>New account</source>
        <translation>Nouveau compte</translation>
    </message>
    <message id="account_form_edition_title">
        <source>Account edition</source>
        <translation>Modification du compte</translation>
    </message>
    <message id="account_form_title_label">
        <source>Account title</source>
        <translation>Titre du compte</translation>
    </message>
    <message id="account_form_title_hint">
        <source>Website name</source>
        <translation>Nom du site</translation>
    </message>
    <message id="account_form_login_label">
        <source>Login/email for this website</source>
        <translation>Pseudo/email pour ce compte</translation>
    </message>
    <message id="account_form_login_hint">
        <source>john.doe@example.com</source>
        <translation>jean.dupont@exemple.fr</translation>
    </message>
    <message id="account_form_password_label">
        <source>Password for this website</source>
        <translation>Mot de passe pour ce site</translation>
    </message>
    <message id="account_form_generate_password">
        <source>Generate password</source>
        <translation>Générer un mot de passe</translation>
    </message>
    <message id="account_form_suggestions_heading">
        <source>Suggestions :</source>
        <translation>Suggestions :</translation>
    </message>
    <message id="account_form_totp_label">
        <source>TOTP code</source>
        <translation>Code TOTP</translation>
    </message>
    <message id="account_form_totp_delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="account_form_totp_deletion_title">
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message id="account_form_totp_deletion_text">
        <source>You are about to delete a TOTP key. If you continue, you may be locked out of your account forever. You should first remove the second factor TOTP authentication in this website account preferences. Deleting a TOTP key cannot be undone.</source>
        <translation>Vous allez supprimer une clé TOTP. Si vous continuez, vous pourriez ne plus jamais pouvoir vous connecter à votre compte. Vous devez préalablement supprimer la double authentification TOTP depuis les préférences de ce site. La suppression d'une clé TOTP est irréversible.</translation>
    </message>
    <message id="account_form_url_label">
        <source>Website address (URL)</source>
        <translation>Adresse du site (URL)</translation>
    </message>
    <message id="account_form_url_hint">
        <source>https://www.example.com</source>
        <translation>https://www.exemple.fr</translation>
    </message>
    <message id="account_form_folder_label">
        <source>Create in folder</source>
        <translation>Ajouter au dossier</translation>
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
        <translation>Impossible d'avoir plusieurs URL vides.</translation>
    </message>
    <message id="account_form_invalid_url">
        <source>Invalid url</source>
        <translation>Url invalide</translation>
    </message>
    <message id="account_form_created">
        <source>Account created</source>
        <translation>Compte créé</translation>
    </message>
    <message id="account_form_edited">
        <source>Account edited</source>
        <translation>Compte modifié</translation>
    </message>
    <message id="generator_title">
        <source>Password generator</source>
        <translation>Générateur de mot de passe</translation>
    </message>
    <message id="generator_regenerate">
        <source>Regenerate</source>
        <translation>Regénérer</translation>
    </message>
    <message id="generator_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="generator_with_special_title">
        <source>With special characters</source>
        <translation>Avec des caractères spéciaux</translation>
    </message>
    <message id="generator_with_special_recommendation">
        <source>12 characters minimum recommended</source>
        <translation>12 caractères minimum recommandés</translation>
    </message>
    <message id="generator_without_special_title">
        <source>Without special characters</source>
        <translation>Sans caractères spéciaux</translation>
    </message>
    <message id="generator_without_special_recommendation">
        <source>13 characters minimum recommended</source>
        <translation>13 caractères minimum recommandés</translation>
    </message>
    <message id="generator_pin_title">
        <source>Numeric pin</source>
        <translation>Code PIN numérique</translation>
    </message>
    <message id="generator_easy_title">
        <source>Easy to remember</source>
        <translation>Facile à retenir</translation>
    </message>
    <message id="generator_easy_recommendation">
        <source>6 words minimum recommended (length 10 on the slider)</source>
        <translation>6 mots minimum recommandés (longueur 10 sur la réglette)</translation>
    </message>
    <message id="generator_length_title">
        <source>Customize length</source>
        <translation>Personnaliser la longueur</translation>
    </message>
    <message id="generator_password_label">
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message id="vault_tab_credentials">
        <source>Credentials</source>
        <translation>Identifiants</translation>
    </message>
    <message id="vault_tab_payment">
        <source>Payment</source>
        <translation>Paiement</translation>
    </message>
    <message id="vault_tab_devices">
        <source>Synchronized devices</source>
        <translation>Appareils synchronisés</translation>
    </message>
    <message id="vault_tab_contacts">
        <source>Trusted contacts</source>
        <translation>Contacts de confiance</translation>
    </message>
    <message id="vault_screen_browser_extension_tooltip">
        <source>Browser extension setups</source>
        <translation>Configurations d'extension de navigateur</translation>
    </message>
    <message id="vault_screen_settings_tooltip">
        <source>Access settings</source>
        <translation>Accéder aux paramètres</translation>
    </message>
    <message id="vault_screen_lock_tooltip">
        <source>Lock vault</source>
        <translation>Verrouiller le coffre-fort</translation>
    </message>
    <message id="vault_screen_password_prompt_title">
        <source>Password locking</source>
        <translation>Verrouillage par mot de passe</translation>
    </message>
    <message id="vault_screen_password_prompt_text">
        <source>To strengthen the security of your vault, we recommend you restrict its access by setting a password.</source>
        <translation>Pour renforcer la sécurité de votre coffre-fort, nous vous conseillons d'en restreindre l'accès en définissant un mot de passe.</translation>
    </message>
    <message id="vault_screen_password_prompt_later">
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message id="vault_screen_password_prompt_define">
        <source>Define a master password</source>
        <translation>Définir un mot de passe maître</translation>
    </message>
    <message id="master_password_too_many_attempts">
        <source>Too many attempts, retry in %1</source>
        <translation>Trop de tentatives erronées, réessayez dans %1</translation>
    </message>
    <message id="account_tile_login_title">
        <source>Login/email for this website</source>
        <translation>Pseudo/email pour ce compte</translation>
    </message>
    <message id="account_tile_password_title">
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message id="account_tile_password_label">
        <source>password</source>
        <translation>mot de passe</translation>
    </message>
    <message id="account_tile_history_title">
        <source>Password history</source>
        <translation>Historique des mots de passe</translation>
    </message>
    <message id="account_tile_url_title">
        <source>Url</source>
        <translation>Url</translation>
    </message>
    <message id="account_tile_open_url_tooltip">
        <source>Open this url in browser</source>
        <translation>Ouvrir cette URL dans le navigateur</translation>
    </message>
    <message id="account_tile_note_title">
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message id="account_tile_see_note">
        <source>See the note</source>
        <translation>Voir la note</translation>
    </message>
    <message id="account_tile_note_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="account_tile_totp_title">
        <source>TOTP code</source>
        <translation>Code TOTP</translation>
    </message>
    <message id="account_tile_totp_generate">
        <source>Generate a TOTP code</source>
        <translation>Générer un code TOTP</translation>
    </message>
    <message id="account_tile_forbidden">
        <source>Forbidden access.</source>
        <translation>Accès non autorisé.</translation>
    </message>
    <message id="account_tile_insecure_title">
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message id="account_tile_insecure_text">
        <source>You are about to open a web address containing sensitive information with an insecure protocol. Do you want to continue ?</source>
        <translation>Vous êtes sur le point d'ouvrir une adresse web contenant des informations sensibles avec un protocole non sécurisé. Voulez-vous continuer ?</translation>
    </message>
    <message id="account_tile_insecure_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="account_tile_insecure_proceed">
        <source>Proceed</source>
        <translation>Continuer</translation>
    </message>
    <message id="account_tile_restore_tooltip">
        <source>Restore password</source>
        <translation>Restaurer le mot de passe</translation>
    </message>
    <message id="account_tile_restored">
        <source>Account edited</source>
        <translation>Compte modifié</translation>
    </message>
    <message id="account_tile_history_back">
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message id="credentials_empty">
        <source>Save your credentials for each website: internet address of the website as well as the corresponding identifier and password ; easily access them as many times as you need without ever getting it wrong again.</source>
        <translation>Enregistrez vos informations d&apos;identification pour chaque site Web : adresse Internet du site Web ainsi que l&apos;identifiant et le mot de passe correspondants ; accédez-y facilement autant de fois que nécessaire sans jamais vous tromper.</translation>
    </message>
    <message id="credentials_no_match">
        <source>No element matches your search</source>
        <translation>Aucun élément ne correspond à votre recherche</translation>
    </message>
    <message id="credentials_filters_title">
        <source>Advanced search &amp; filters</source>
        <translation>Recherche avancée &amp; filtres</translation>
    </message>
    <message id="credentials_add_account">
        <source>Add an account</source>
        <translation>Ajouter un compte</translation>
    </message>
    <message id="credentials_add_secure_code">
        <source>Add a secure code</source>
        <translation>Ajouter un code sécurisé</translation>
    </message>
    <message id="credentials_add_folder">
        <source>Add a folder</source>
        <translation>Ajouter un dossier</translation>
    </message>
    <message id="credentials_add_shared_folder">
        <source>Create a shared folder</source>
        <translation>Ajouter un dossier partagé</translation>
    </message>
    <message id="credentials_import">
        <source>Import a list of credentials (.csv, .xml)</source>
        <translation>Importer une liste d&apos;identifiants (.csv, .xml)</translation>
    </message>
    <message id="credentials_folder_created">
        <source>Folder created</source>
        <translation>Dossier créé</translation>
    </message>
    <message id="credentials_folder_creation_failed">
        <source>Cannot create folder</source>
        <translation>Impossible de créer ce dossier</translation>
    </message>
    <message id="credentials_pro_shared_folder_name">
        <source>Shared folder name</source>
        <translation>Nom du dossier partagé</translation>
    </message>
    <message id="credentials_shared_folder_created">
        <source>Shared vault created</source>
        <translation>Dossier partagé créé</translation>
    </message>
    <message id="credentials_expand_all">
        <source>Expand all</source>
        <translation>Tout déplier</translation>
    </message>
    <message id="credentials_collapse_all">
        <source>Collapse all</source>
        <translation>Tout replier</translation>
    </message>
    <message id="shield_stats_weak_none">
        <source>No weak password</source>
        <translation>Pas de mot de passe faible</translation>
    </message>
    <message id="shield_stats_medium_none">
        <source>No medium password</source>
        <translation>Pas de mot de passe moyen</translation>
    </message>
    <message id="shield_stats_strong_none">
        <source>No strong password</source>
        <translation>Pas de mot de passe fort</translation>
    </message>
    <message id="shield_stats_weak" numerus="yes">
        <source>%n weak passwords</source>
        <translation>
            <numerusform>%n mot de passe faible</numerusform>
            <numerusform>%n mots de passe faibles</numerusform>
        </translation>
    </message>
    <message id="shield_stats_medium" numerus="yes">
        <source>%n medium passwords</source>
        <translation>
            <numerusform>%n mot de passe moyen</numerusform>
            <numerusform>%n mots de passe moyens</numerusform>
        </translation>
    </message>
    <message id="shield_stats_strong" numerus="yes">
        <source>%n strong passwords</source>
        <translation>
            <numerusform>%n mot de passe fort</numerusform>
            <numerusform>%n mots de passe forts</numerusform>
        </translation>
    </message>
    <message id="filter_hide_root">
        <source>Hide items located in the root folder</source>
        <translation>Cacher les éléments du dossier racine</translation>
    </message>
    <message id="filter_header_which_are">
        <source>Only show items which are</source>
        <translation>Afficher uniquement les éléments</translation>
    </message>
    <message id="filter_not_shared">
        <source>not shared</source>
        <translation>non-partagés</translation>
    </message>
    <message id="filter_shared">
        <source>shared</source>
        <translation>partagés</translation>
    </message>
    <message id="filter_header_type">
        <source>Only show items of type</source>
        <translation>Afficher uniquement les éléments de type</translation>
    </message>
    <message id="filter_internet_account">
        <source>internet account</source>
        <translation>comptes internet</translation>
    </message>
    <message id="show_weak_passwords">
        <source>... having a weak password (%1)</source>
        <translation>... ayant un mot de passe faible (%1)</translation>
    </message>
    <message id="show_very_weak_passwords">
        <source>... having a very weak password  (%1)</source>
        <translation>... ayant un mot de passe très faible (%1)</translation>
    </message>
    <message id="filter_secret_code">
        <source>secret code</source>
        <translation>codes secrets</translation>
    </message>
    <message id="filter_header_search_fields">
        <source>Search fields</source>
        <translation>Champs de recherche</translation>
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
        <translation>Titre de dossier</translation>
    </message>
    <message id="filter_search_credential_names">
        <source>Credential title</source>
        <translation>Titre d&apos;identifiant</translation>
    </message>
    <message id="filter_search_url_origins">
        <source>Url&apos;s domain name</source>
        <translation>Nom de domaine d&apos;url</translation>
    </message>
    <message id="filter_header_tree">
        <source>Search by tree structure</source>
        <translation>Recherche par arborescence</translation>
    </message>
    <message id="filter_tree_explanation">
        <source>Use / in the search to search a certain tree structure.&#10;For example, ‘/folder/subfolder/facebook’ searches for accounts or folders matching ‘facebook’ that are direct children of a folder matching ‘subfolder’, itself a direct child of a folder matching ‘folder’ at the root.</source>
        <translation>Utilisez / dans la recherche pour chercher une certaine arborescence.&#10;Par exemple, &apos;/dossier/sous-dossier/facebook&apos; recherche les comptes ou dossiers correspondants à &apos;facebook&apos; et qui sont directement enfants d&apos;un dossier correspondant à &apos;sous-dossier&apos; lui-même enfant direct d&apos;un dossier correspondant à &apos;dossier&apos; à la racine.</translation>
    </message>
    <message id="filter_scroll_down">
        <source>Scroll down</source>
        <translation>Défilez vers le bas</translation>
    </message>
    <message id="filter_reset">
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message id="credential_accesses_manage">
        <source>Manage access</source>
        <translation>Gérer les accès</translation>
    </message>
    <message id="credential_accesses_see">
        <source>See accesses</source>
        <translation>Voir les accès</translation>
    </message>
    <message id="credential_shared_mark">
        <source>Shared</source>
        <translation>Partagé</translation>
    </message>
    <message id="credential_menu_edit">
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message id="credential_menu_move">
        <source>Move to folder</source>
        <translation>Déplacer dans un dossier</translation>
    </message>
    <message id="credential_menu_select">
        <source>Select</source>
        <translation>Sélectionner</translation>
    </message>
    <message id="credential_menu_unselect">
        <source>Unselect</source>
        <translation>Déselectionner</translation>
    </message>
    <message id="credential_menu_share">
        <source>Share</source>
        <translation>Partager</translation>
    </message>
    <message id="credential_menu_delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="credential_moved_code">
        <source>Secure code moved</source>
        <translation>Code déplacé</translation>
    </message>
    <message id="credential_moved_account">
        <source>Account moved</source>
        <translation>Compte déplacé</translation>
    </message>
    <message id="credential_move_failed_code">
        <source>Cannot move code</source>
        <translation>Impossible de déplacer le code</translation>
    </message>
    <message id="credential_move_failed_account">
        <source>Cannot move account</source>
        <translation>Impossible de déplacer le compte</translation>
    </message>
    <message id="credential_move_no_write_access">
        <source>You do not have write access to this shared vault</source>
        <translation>Vous n&apos;avez pas les droits d&apos;écriture sur ce dossier partagé</translation>
    </message>
    <message id="credential_share_confirm">
        <source>Are you sure you want to share this credential?</source>
        <translation>Êtes-vous sûr de vouloir partager cet identifiant ?</translation>
    </message>
    <message id="credential_share_display_name">
        <source>Your name to display for this shared credential</source>
        <translation>Votre nom à afficher pour cet élément partagé</translation>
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
        <translation>Suppression interdite</translation>
    </message>
    <message id="credential_delete_forbidden_text">
        <source>You cannot delete an internet account with a TOTP key. You must manually remove the TOTP key before.</source>
        <translation>Vous ne pouvez pas supprimer un compte internet avec une clé TOTP. Vous devez auparavant supprimer manuellement la clé TOTP.</translation>
    </message>
    <message id="credential_delete_confirm">
        <source>Delete this item?</source>
        <translation>Supprimer cet élément ?</translation>
    </message>
    <message id="credential_deleted">
        <source>Credential deleted</source>
        <translation>Identifiant supprimé</translation>
    </message>
    <message id="credential_delete_failed">
        <source>Cannot delete this credential</source>
        <translation>Impossible de supprimer cet identifiant</translation>
    </message>
    <message id="connector_deletion_pending">
        <source>The account deletion on the website is in process. This item will be deleted from you vault soon.</source>
        <translation>La suppression du compte sur le site est en cours. Cet élément sera supprimé de votre coffre-fort prochainement.</translation>
    </message>
    <message id="connector_deletion_refused">
        <source>The account deletion on the website was refused. Please contact your site administrator.</source>
        <translation>La suppression du compte sur le site a été refusée. Veuillez prendre contact avec l&apos;éditeur du site.</translation>
    </message>
    <message id="connector_deletion_cancelled">
        <source>The account deletion on the website was cancelled. Please contact your site administrator.</source>
        <translation>La suppression du compte sur le site a été annulée. Veuillez prendre contact avec l&apos;éditeur du site.</translation>
    </message>
    <message id="connector_deletion_failed_text">
        <source>The account deletion on the website failed.</source>
        <translation>La suppression du compte sur le site a échouée.</translation>
    </message>
    <message id="connector_deletion_failed_warning">
        <source>Do you want to force the deletion of this item in your vault anyway? Your account will not be deleted on the website itself.</source>
        <translation>Voulez-vous forcer la suppression de cet élément dans votre coffre-fort malgré tout ? Votre compte ne sera pas supprimé sur le site lui-même.</translation>
    </message>
    <message id="connector_deletion_force">
        <source>Force deletion</source>
        <translation>Forcer la suppression</translation>
    </message>
    <message id="connector_deletion_keep">
        <source>Do not delete</source>
        <translation>Ne pas supprimer</translation>
    </message>
    <message id="folder_menu_rename">
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message id="folder_rename_label">
        <source>Folder name</source>
        <translation>Nom du dossier</translation>
    </message>
    <message id="folder_renamed">
        <source>Folder edited</source>
        <translation>Dossier modifié</translation>
    </message>
    <message id="folder_rename_failed">
        <source>Cannot rename this folder</source>
        <translation>Impossible de renommer ce dossier</translation>
    </message>
    <message id="folder_moved">
        <source>Folder moved</source>
        <translation>Dossier déplacé</translation>
    </message>
    <message id="folder_move_failed">
        <source>Cannot move this folder</source>
        <translation>Impossible de déplacer ce dossier</translation>
    </message>
    <message id="folder_move_out_refused">
        <source>You cannot move elements out of this this shared vault</source>
        <translation>Vous ne pouvez pas déplacer d&apos;éléments en dehors de ce dossier partagé</translation>
    </message>
    <message id="share_folder">
        <source>Share folder &quot;%1&quot;?</source>
        <translation>Partager le dossier &quot;%1&quot; ?</translation>
    </message>
    <message id="folder_share_display_name">
        <source>Your name to display in the shared folder</source>
        <translation>Votre nom pour ce dossier partagé</translation>
    </message>
    <message id="folder_shared">
        <source>Folder is now shareable</source>
        <translation>Le dossier est maintenant partageable</translation>
    </message>
    <message id="folder_delete_forbidden_text">
        <source>This folder contains an internet account with a TOTP key, which you cannot delete. You must manually remove the TOTP key before.</source>
        <translation>Ce dossier contient un compte internet avec une clé TOTP, que vous ne pouvez pas supprimer. Vous devez auparavant supprimer manuellement la clé TOTP.</translation>
    </message>
    <message id="folder_delete_confirm_title">
        <source>Delete this folder?</source>
        <translation>Supprimer ce dossier ?</translation>
    </message>
    <message id="folder_delete_confirm_text">
        <source>All the associated data will be deleted forever</source>
        <translation>Toutes les données associées seront définitivement supprimées</translation>
    </message>
    <message id="folder_deleted">
        <source>Folder and associated data deleted</source>
        <translation>Dossier et données associées supprimés</translation>
    </message>
    <message id="folder_delete_failed">
        <source>Cannot delete this folder</source>
        <translation>Impossible de supprimer ce dossier</translation>
    </message>
    <message id="folder_picker_title">
        <source>Pick a folder</source>
        <translation>Choisissez un dossier</translation>
    </message>
    <message id="pick_folder">
        <source>Pick folder &quot;%1&quot;?</source>
        <translation>Choisir le dossier &quot;%1&quot; ?</translation>
    </message>
    <message id="folder_picker_unusable">
        <source>Not available for this move</source>
        <translation>Indisponible pour ce déplacement</translation>
    </message>
    <message id="folder_picker_field_label">
        <source>Create in folder</source>
        <translation>Ajouter au dossier</translation>
    </message>
</context>
</TS>
