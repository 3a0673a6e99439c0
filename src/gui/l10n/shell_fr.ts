<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>shell</name>
    <message id="shell_start_error_message">
        <source>The app could not initialize.

Do not uninstall the app because that would remove your data.

Write to %1.</source>
        <translation>L&apos;application n&apos;a pas pu s&apos;initialiser.

Ne désinstallez pas l&apos;application pour ne pas perdre vos données.

Écrivez à %1.</translation>
    </message>
    <message id="shell_start_error_title">
        <source>Kelvaro could not start</source>
        <translation>Kelvaro n&apos;a pas pu démarrer</translation>
    </message>
    <message id="shell_tray_quit">
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
</TS>
