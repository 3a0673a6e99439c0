<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="devices_perso_explanation">
        <source>This is the list of smartphones, tablets and computers that have a synchronized copy of your vault.</source>
        <translation>This is the list of smartphones, tablets and computers that have a synchronized copy of your vault.</translation>
    </message>
    <message id="devices_perso_warning">
        <source>DANGER! you have not synced your vault on any other device. If there is a problem with this device, your data will be lost forever.</source>
        <translation>DANGER! you have not synced your vault on any other device. If there is a problem with this device, your data will be lost forever.</translation>
    </message>
    <message id="devices_add_tooltip">
        <source>Connect a new device</source>
        <translation>Connect a new device</translation>
    </message>
    <message id="devices_menu_tooltip">
        <source>Device actions</source>
        <translation>Device actions</translation>
    </message>
    <message id="devices_current">
        <source>current</source>
        <translation>current</translation>
    </message>
    <message id="devices_missing_status">
        <source>Missing status</source>
        <translation>Missing status</translation>
    </message>
    <message id="device_list_added_on">
        <source>Added on: %1</source>
        <translation>Added on: %1</translation>
    </message>
    <message id="last_active">
        <source>Last active %1</source>
        <translation>Last active %1</translation>
    </message>
    <message id="device_list_app_version">
        <source>Kelvaro version: %1</source>
        <translation>Kelvaro version: %1</translation>
    </message>
    <message id="devices_menu_revoke">
        <source>Revoke device</source>
        <translation>Revoke device</translation>
    </message>
    <message id="device_list_revoke_device_title">
        <source>Revoke %1</source>
        <translation>Revoke %1</translation>
    </message>
    <message id="devices_perso_revoke_message">
        <source>This device will no longer be able to synchronize with this vault but this action will not delete the data stored locally on the device.

If you fear your data may have been compromised, do change all your passwords as soon as possible after the revocation.</source>
        <translation>This device will no longer be able to synchronize with this vault but this action will not delete the data stored locally on the device.

If you fear your data may have been compromised, do change all your passwords as soon as possible after the revocation.</translation>
    </message>
    <message id="devices_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="devices_revoke">
        <source>Revoke</source>
        <translation>Revoke</translation>
    </message>
    <message id="devices_done">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="device_list_revoke_device_error">
        <source>Cannot revoke %1</source>
        <translation>Cannot revoke %1</translation>
    </message>
    <message id="devices_pairing_title">
        <source>Connect a new device</source>
        <translation>Connect a new device</translation>
    </message>
    <message id="devices_pairing_explanation">
        <source>To allow a new device to import your vault, you must generate a synchronization code by clicking the button below.</source>
        <translation>To allow a new device to import your vault, you must generate a synchronization code by clicking the button below.</translation>
    </message>
    <message id="devices_pairing_generate">
        <source>Generate a device synchronization code</source>
        <translation>Generate a device synchronization code</translation>
    </message>
    <message id="devices_pairing_instruction">
        <source>Copy or scan this code on your new device from the &quot;Add a vault &gt; Personal &gt; Synchronize&quot; page</source>
        <translation>Copy or scan this code on your new device from the &quot;Add a vault &gt; Personal &gt; Synchronize&quot; page</translation>
    </message>
    <message id="devices_pairing_code_label">
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message id="devices_pairing_leave_title">
        <source>The procedure is not complete</source>
        <translation>The procedure is not complete</translation>
    </message>
    <message id="devices_pairing_leave_message">
        <source>If you quit now, the pairing procedure will be cancelled.</source>
        <translation>If you quit now, the pairing procedure will be cancelled.</translation>
    </message>
    <message id="devices_pairing_leave_stay">
        <source>Stay</source>
        <translation>Stay</translation>
    </message>
    <message id="devices_pairing_leave_quit">
        <source>Cancel pairing and quit</source>
        <translation>Cancel pairing and quit</translation>
    </message>
    <message id="devices_pairing_cancelled">
        <source>Pairing procedure cancelled</source>
        <translation>Pairing procedure cancelled</translation>
    </message>
    <message id="devices_pairing_cancel_failed">
        <source>Cannot cancel pairing procedure</source>
        <translation>Cannot cancel pairing procedure</translation>
    </message>
    <message id="devices_pairing_status_failed">
        <source>Cannot check pairing status</source>
        <translation>Cannot check pairing status</translation>
    </message>
    <message id="devices_pro_explanation">
        <source>This is the list of smartphones, tablets and computers from which you are allowed to access your vault.</source>
        <translation>This is the list of smartphones, tablets and computers from which you are allowed to access your vault.</translation>
    </message>
    <message id="devices_pro_warning">
        <source>DANGER! you have not synced your vault on any other device. If there is a problem with this device, and if you've also forgotten your master password, your data will be lost forever.</source>
        <translation>DANGER! you have not synced your vault on any other device. If there is a problem with this device, and if you've also forgotten your master password, your data will be lost forever.</translation>
    </message>
    <message id="devices_pro_unknown_error">
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message id="devices_retry">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="device_list_device_type">
        <source>Type: %1</source>
        <translation>Type: %1</translation>
    </message>
    <message id="device_list_os_version">
        <source>OS: </source>
        <translation>OS: </translation>
    </message>
    <message id="devices_menu_edit">
        <source>Edit device name</source>
        <translation>Edit device name</translation>
    </message>
    <message id="devices_rename_label">
        <source>Type new device name</source>
        <translation>Type new device name</translation>
    </message>
    <message id="device_list_edit_device_error">
        <source>Cannot rename device : %1</source>
        <translation>Cannot rename device : %1</translation>
    </message>
    <message id="devices_pro_revoke_message">
        <source>This device will not be able to connect to this vault anymore. You will still be able to enroll another device. Your data will not be deleted from the server.</source>
        <translation>This device will not be able to connect to this vault anymore. You will still be able to enroll another device. Your data will not be deleted from the server.</translation>
    </message>
    <message id="devices_pro_revoke_disconnected">
        <source>You will be disconnected.</source>
        <translation>You will be disconnected.</translation>
    </message>
    <message id="devices_pro_revoke_only_device">
        <source>DANGER! this is your only device. If you continue, you will lose the ability to reset your master password because this feature only works from an authorized device. Make sure you have not forgotten your master password.</source>
        <translation>DANGER! this is your only device. If you continue, you will lose the ability to reset your master password because this feature only works from an authorized device. Make sure you have not forgotten your master password.</translation>
    </message>
    <message id="exception_pairing_data_too_large">
        <source>This vault is too large to pair a new device with it: a pairing transfer carries at most %1 MB, and the part of the vault that the new device needs at once (up to the last device added or the last renewal of its recovery key) takes %2 MB.</source>
        <translation>This vault is too large to pair a new device with it: a pairing transfer carries at most %1 MB, and the part of the vault that the new device needs at once (up to the last device added or the last renewal of its recovery key) takes %2 MB.</translation>
    </message>
</context>
</TS>
