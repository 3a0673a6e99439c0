<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="sync_button_not_saved">
        <source>Not saved on this computer</source>
        <translation>Not saved on this computer</translation>
    </message>
    <message id="vault_not_saved_banner">
        <source>Your vault could not be saved on this computer. Kelvaro will try again: keep it open until then.</source>
        <translation>Your vault could not be saved on this computer. Kelvaro will try again: keep it open until then.</translation>
    </message>
    <message id="vault_changes_lost_at_lock">
        <source>Your vault “%1” locked before it could be saved on this computer: the changes it had not sent to the server are lost.</source>
        <translation>Your vault “%1” locked before it could be saved on this computer: the changes it had not sent to the server are lost.</translation>
    </message>
</context>
</TS>
