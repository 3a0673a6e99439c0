<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="file_problem_access_denied">
        <source>access to it is denied</source>
        <translation>access to it is denied</translation>
    </message>
    <message id="file_problem_folder">
        <source>it is a folder</source>
        <translation>it is a folder</translation>
    </message>
    <message id="file_problem_not_a_regular_file">
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
    <message id="file_problem_link">
        <source>it is a symbolic link</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message id="file_problem_too_large">
        <source>it is far too large</source>
        <translation>it is far too large</translation>
    </message>
    <message id="file_problem_no_space">
        <source>the disk is full</source>
        <translation>the disk is full</translation>
    </message>
    <message id="file_problem_other">
        <source>the system refuses it</source>
        <translation>the system refuses it</translation>
    </message>
    <message id="exception_unreadable_vault_file">
        <source>The file of this vault cannot be read: %1. Please contact our support.</source>
        <translation>The file of this vault cannot be read: %1. Please contact our support.</translation>
    </message>
    <message id="settings_unreadable">
        <source>The settings file cannot be read: %1. Default settings are used; at the next change of a setting it is kept aside and a new file is written.</source>
        <translation>The settings file cannot be read: %1. Default settings are used; at the next change of a setting it is kept aside and a new file is written.</translation>
    </message>
    <message id="settings_wrong_type">
        <source>The setting %1 holds a value of an unexpected type: its default is used.</source>
        <translation>The setting %1 holds a value of an unexpected type: its default is used.</translation>
    </message>
    <message id="exception_data_folder_in_use">
        <source>Kelvaro is already running with this data folder: use its window, or its icon in the notification area.</source>
        <translation>Kelvaro is already running with this data folder: use its window, or its icon in the notification area.</translation>
    </message>
    <message id="start_error_data_folder_no_location">
        <source>The system names no folder for the program's data.</source>
        <translation>The system names no folder for the program's data.</translation>
    </message>
    <message id="start_error_data_folder_not_a_folder">
        <source>The data folder cannot be used: a file stands in its place.</source>
        <translation>The data folder cannot be used: a file stands in its place.</translation>
    </message>
    <message id="start_error_data_folder_parent_not_writable">
        <source>The data folder cannot be created: its parent folder cannot be written to.</source>
        <translation>The data folder cannot be created: its parent folder cannot be written to.</translation>
    </message>
    <message id="start_error_data_folder_cannot_create">
        <source>The data folder cannot be created.</source>
        <translation>The data folder cannot be created.</translation>
    </message>
    <message id="start_error_file">
        <source>The file %1 of the data folder cannot be used: %2.</source>
        <translation>The file %1 of the data folder cannot be used: %2.</translation>
    </message>
</context>
</TS>
