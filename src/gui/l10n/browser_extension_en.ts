<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="bx_statuses_title">
        <source>Your installed browsers</source>
        <translation>Your installed browsers</translation>
    </message>
    <message id="bx_page_already_opened">
        <source>Page already opened</source>
        <translation>Page already opened</translation>
    </message>
    <message id="bx_status_connected">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="bx_status_not_supported">
        <source>Not supported</source>
        <translation>Not supported</translation>
    </message>
    <message id="bx_status_disconnected">
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message id="bx_detection_failed">
        <source>Browser detection failed.</source>
        <translation>Browser detection failed.</translation>
    </message>
    <message id="bx_unidentified_browser">
        <source>Unidentified browser</source>
        <translation>Unidentified browser</translation>
    </message>
    <message id="bx_connect_unlisted">
        <source>Connect an unlisted browser</source>
        <translation>Connect an unlisted browser</translation>
    </message>
    <message id="bx_mode_title">
        <source>Strengthened security mode</source>
        <translation>Strengthened security mode</translation>
    </message>
    <message id="bx_mode_tooltip_admin">
        <source>The administrator of your pro vault has made the strengtened security mode mandatory to authorize browser extensions.</source>
        <translation>The administrator of your pro vault has made the strengtened security mode mandatory to authorize browser extensions.</translation>
    </message>
    <message id="bx_mode_tooltip_resilience">
        <source>This reinforces the application's resilience against potential viruses present on your machine.</source>
        <translation>This reinforces the application's resilience against potential viruses present on your machine.</translation>
    </message>
    <message id="bx_disconnect_question">
        <source>Do you wish to disconnect the browser extension for %1?</source>
        <translation>Do you wish to disconnect the browser extension for %1?</translation>
    </message>
    <message id="bx_disconnect_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="bx_disconnect_confirm">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="bx_unknown_error">
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message id="bx_socket_error">
        <source>Failed to setup socket server. Browser extension communication will not work. Try to restart your computer.</source>
        <translation>Failed to setup socket server. Browser extension communication will not work. Try to restart your computer.</translation>
    </message>
    <message id="bx_first_open_pro_vault">
        <source>First open a PRO vault.</source>
        <translation>First open a PRO vault.</translation>
    </message>
    <message id="bx_first_open_vault">
        <source>First open the vault %1 - %2.</source>
        <translation>First open the vault %1 - %2.</translation>
    </message>
    <message id="bx_step_generating_secrets">
        <source>Generating secrets...</source>
        <translation>Generating secrets...</translation>
    </message>
    <message id="bx_step_waiting_for_socket">
        <source>Waiting for browser extension to open the channel...</source>
        <translation>Waiting for browser extension to open the channel...</translation>
    </message>
    <message id="bx_step_setups_paused" numerus="yes">
        <source>Too many setup attempts. Setups are paused for %n seconds.</source>
        <translation>
            <numerusform>Too many setup attempts. Setups are paused for %n second.</numerusform>
            <numerusform>Too many setup attempts. Setups are paused for %n seconds.</numerusform>
        </translation>
    </message>
    <message id="bx_step_encrypting_secret">
        <source>Secret encryption...</source>
        <translation>Secret encryption...</translation>
    </message>
    <message id="bx_step_waiting_for_code">
        <source>Waiting for the key decryption in the browser extension...</source>
        <translation>Waiting for the key decryption in the browser extension...</translation>
    </message>
    <message id="bx_step_verifying">
        <source>Verification of the extension...</source>
        <translation>Verification of the extension...</translation>
    </message>
    <message id="bx_step_timer_expired">
        <source>The configuration delay has expired.</source>
        <translation>The configuration delay has expired.</translation>
    </message>
    <message id="bx_step_errored">
        <source>An error occured.</source>
        <translation>An error occured.</translation>
    </message>
    <message id="bx_step_hack_detected">
        <source>Hack attempt detected!</source>
        <translation>Hack attempt detected!</translation>
    </message>
    <message id="bx_setup_restart">
        <source>Start again</source>
        <translation>Start again</translation>
    </message>
    <message id="bx_setup_title">
        <source>Browser setup</source>
        <translation>Browser setup</translation>
    </message>
    <message id="bx_memorize_code">
        <source>Memorize this code.</source>
        <translation>Memorize this code.</translation>
    </message>
    <message id="bx_activate_code">
        <source>Activate code and continue in browser</source>
        <translation>Activate code and continue in browser</translation>
    </message>
    <message id="bx_setup_note">
        <source>This authorization will have to be performed each time the app or the browser restarts.</source>
        <translation>This authorization will have to be performed each time the app or the browser restarts.</translation>
    </message>
    <message id="bx_setup_failed">
        <source>An error occured.</source>
        <translation>An error occured.</translation>
    </message>
    <message id="bx_setup_success">
        <source>Communication established with %1</source>
        <translation>Communication established with %1</translation>
    </message>
    <message id="bx_address_intro">
        <source>Then open this URL in the targetted browser or click it to open it into your default browser.</source>
        <translation>Then open this URL in the targetted browser or click it to open it into your default browser.</translation>
    </message>
    <message id="bx_url_copied">
        <source>Url copied to clipboard</source>
        <translation>Url copied to clipboard</translation>
    </message>
    <message id="bx_copy_failed">
        <source>Could not copy content to clipboard.</source>
        <translation>Could not copy content to clipboard.</translation>
    </message>
</context>
</TS>
