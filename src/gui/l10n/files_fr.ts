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
</context>
</TS>
