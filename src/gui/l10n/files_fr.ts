<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="file_problem_access_denied">
        <source>access to it is denied</source>
        <translation>son accès est refusé</translation>
    </message>
    <message id="file_problem_folder">
        <source>it is a folder</source>
        <translation>c'est un dossier</translation>
    </message>
    <message id="file_problem_not_a_regular_file">
        <source>it is not a regular file</source>
        <translation>ce n'est pas un fichier ordinaire</translation>
    </message>
    <message id="file_problem_link">
        <source>it is a symbolic link</source>
        <translation>c'est un lien symbolique</translation>
    </message>
    <message id="file_problem_too_large">
        <source>it is far too large</source>
        <translation>il est beaucoup trop volumineux</translation>
    </message>
    <message id="file_problem_no_space">
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message id="file_problem_other">
        <source>the system refuses it</source>
        <translation>le système le refuse</translation>
    </message>
    <message id="exception_unreadable_vault_file">
        <source>The file of this vault cannot be read: %1. Please contact our support.</source>
        <translation>Le fichier de ce coffre-fort ne peut pas être lu : %1. Veuillez contacter notre support.</translation>
    </message>
    <message id="settings_unreadable">
        <source>The settings file cannot be read: %1. Default settings are used; at the next change of a setting it is kept aside and a new file is written.</source>
        <translation>Le fichier des réglages ne peut pas être lu : %1. Les réglages par défaut sont utilisés ; au prochain changement d'un réglage, il sera mis de côté et un nouveau fichier sera écrit.</translation>
    </message>
    <message id="settings_wrong_type">
        <source>The setting “%1” could not be read: it is back to its default.</source>
        <translation>Le réglage « %1 » n'a pas pu être lu : il reprend sa valeur par défaut.</translation>
    </message>
    <message id="exception_data_folder_in_use">
        <source>Kelvaro is already running with this data folder: use its window, or its icon in the notification area.</source>
        <translation>Kelvaro est déjà ouvert avec ce dossier de données : utilisez sa fenêtre ou son icône dans la zone de notification.</translation>
    </message>
    <message id="start_error_data_folder_no_location">
        <source>The system names no folder for the program's data.</source>
        <translation>Le système n'indique aucun dossier pour les données du programme.</translation>
    </message>
    <message id="start_error_data_folder_not_a_folder">
        <source>The data folder cannot be used: a file stands in its place.</source>
        <translation>Le dossier de données ne peut pas être utilisé : un fichier se trouve à sa place.</translation>
    </message>
    <message id="start_error_data_folder_parent_not_writable">
        <source>The data folder cannot be created: its parent folder cannot be written to.</source>
        <translation>Le dossier de données ne peut pas être créé : son dossier parent n'est pas accessible en écriture.</translation>
    </message>
    <message id="start_error_data_folder_cannot_create">
        <source>The data folder cannot be created.</source>
        <translation>Le dossier de données ne peut pas être créé.</translation>
    </message>
    <message id="start_error_file">
        <source>The file %1 of the data folder cannot be used: %2.</source>
        <translation>Le fichier %1 du dossier de données ne peut pas être utilisé : %2.</translation>
    </message>
    <message id="settings_damaged">
        <source>The settings file was damaged and has been repaired: the settings it no longer held are back to their defaults. Its damaged text is kept in %1.</source>
        <translation>Le fichier des réglages était endommagé et a été réparé : les réglages qu'il ne contenait plus reprennent leur valeur par défaut. Son texte endommagé est conservé dans %1.</translation>
    </message>
    <message id="settings_wrong_type_of_vault">
        <source>The setting “%1” of the vault “%2” could not be read: it is back to its default.</source>
        <translation>Le réglage « %1 » du coffre-fort « %2 » n'a pas pu être lu : il reprend sa valeur par défaut.</translation>
    </message>
    <message id="setting_name_has_password">
        <source>Vault protected by a master password</source>
        <translation>Coffre-fort protégé par un mot de passe maître</translation>
    </message>
    <message id="setting_name_has_forced_backup_updates">
        <source>Backups refreshed with your trusted contacts</source>
        <translation>Sauvegardes mises à jour auprès de vos contacts de confiance</translation>
    </message>
    <message id="setting_name_uses_biometry">
        <source>Biometric authentication</source>
        <translation>Authentification par biométrie</translation>
    </message>
    <message id="setting_name_auto_lock_delay">
        <source>Auto-lock delay</source>
        <translation>Délai de verrouillage automatique</translation>
    </message>
    <message id="setting_name_auto_lock_delay_server_max">
        <source>Longest auto-lock delay allowed by your company</source>
        <translation>Délai de verrouillage automatique maximal autorisé par votre entreprise</translation>
    </message>
    <message id="setting_name_auto_lock_delay_server_default">
        <source>Auto-lock delay set by your company</source>
        <translation>Délai de verrouillage automatique fixé par votre entreprise</translation>
    </message>
    <message id="setting_name_autolock_with_session">
        <source>Automatically lock vault when session gets locked</source>
        <translation>Verrouiller le coffre-fort automatiquement lorsque la session est verrouillée</translation>
    </message>
    <message id="setting_name_secure_clipboard">
        <source>Automatically clear clipboard 45 seconds after a copy</source>
        <translation>Effacer automatiquement le presse-papier 45 secondes après une copie</translation>
    </message>
    <message id="setting_name_folded_folders">
        <source>Folded folders</source>
        <translation>Dossiers repliés</translation>
    </message>
    <message id="setting_name_app_rating">
        <source>Request to rate the application</source>
        <translation>Demande d'évaluation de l'application</translation>
    </message>
    <message id="setting_name_browser_extension_force_safe">
        <source>Safe set-up of the browser extensions</source>
        <translation>Configuration sécurisée des extensions de navigateur</translation>
    </message>
    <message id="setting_name_browser_extension_quick_mode">
        <source>Browser extensions connected in quick mode</source>
        <translation>Extensions de navigateur connectées en mode rapide</translation>
    </message>
    <message id="setting_name_window_geometry">
        <source>Size and position of the window</source>
        <translation>Taille et position de la fenêtre</translation>
    </message>
</context>
</TS>
