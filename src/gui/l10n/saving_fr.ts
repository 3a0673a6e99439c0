<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="sync_button_not_saved">
        <source>Not saved on this computer</source>
        <translation>Non enregistré sur cet ordinateur</translation>
    </message>
    <message id="vault_not_saved_banner">
        <source>Your vault could not be saved on this computer. Kelvaro will try again: keep it open until then.</source>
        <translation>Votre coffre-fort n'a pas pu être enregistré sur cet ordinateur. Kelvaro va réessayer : gardez-le ouvert d'ici là.</translation>
    </message>
    <message id="vault_changes_lost_at_lock">
        <source>Your vault “%1” locked before it could be saved on this computer: the changes it had not sent to the server are lost.</source>
        <translation>Votre coffre-fort « %1 » s’est verrouillé avant d’avoir pu être enregistré sur cet ordinateur : les modifications qu’il n’avait pas envoyées au serveur sont perdues.</translation>
    </message>
</context>
</TS>
