<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>shell</name>
    <message id="shell_start_error_message">
        <source>The app could not initialize.

Do not uninstall the app because that would remove your data.

Write to %1.</source>
        <translation>The app could not initialize.

Do not uninstall the app because that would remove your data.

Write to %1.</translation>
    </message>
    <message id="shell_start_error_title">
        <source>Kelvaro could not start</source>
        <translation>Kelvaro could not start</translation>
    </message>
    <message id="shell_tray_quit">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
</context>
</TS>
