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
        <source>The setting %1 holds a value of an unexpected type: its default is used.</source>
        <translation>Le réglage %1 contient une valeur d'un type inattendu : sa valeur par défaut est utilisée.</translation>
    </message>
</context>
</TS>
