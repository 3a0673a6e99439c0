<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="bx_statuses_title">
        <source>Your installed browsers</source>
        <translation>Vos navigateurs installés</translation>
    </message>
    <message id="bx_page_already_opened">
        <source>Page already opened</source>
        <translation>Page déjà ouverte</translation>
    </message>
    <message id="bx_status_connected">
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message id="bx_status_not_supported">
        <source>Not supported</source>
        <translation>Non supporté</translation>
    </message>
    <message id="bx_status_disconnected">
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message id="bx_detection_failed">
        <source>Browser detection failed.</source>
        <translation>Échec de la détection des navigateurs.</translation>
    </message>
    <message id="bx_unidentified_browser">
        <source>Unidentified browser</source>
        <translation>Navigateur non identifié</translation>
    </message>
    <message id="bx_connect_unlisted">
        <source>Connect an unlisted browser</source>
        <translation>Connecter un navigateur non listé</translation>
    </message>
    <message id="bx_mode_title">
        <source>Strengthened security mode</source>
        <translation>Mode sécurité renforcée</translation>
    </message>
    <message id="bx_mode_tooltip_admin">
        <source>The administrator of your pro vault has made the strengtened security mode mandatory to authorize browser extensions.</source>
        <translation>L'administrateur de votre coffre-fort pro a rendu obligatoire le mode de sécurité renforcée pour l'autorisation des extensions de navigateur.</translation>
    </message>
    <message id="bx_mode_tooltip_resilience">
        <source>This reinforces the application's resilience against potential viruses present on your machine.</source>
        <translation>Cela renforce la résistance de l'application contre d'éventuels virus présents sur votre machine.</translation>
    </message>
    <message id="bx_disconnect_question">
        <source>Do you wish to disconnect the browser extension for %1?</source>
        <translation>Voulez-vous déconnecter l'extension de navigateur de %1 ?</translation>
    </message>
    <message id="bx_disconnect_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="bx_disconnect_confirm">
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message id="bx_unknown_error">
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message id="bx_socket_error">
        <source>Failed to setup socket server. Browser extension communication will not work. Try to restart your computer.</source>
        <translation>Échec de la configuration du serveur socket. La communication avec l'extension de navigateur ne fonctionnera pas. Essayez de redémarrer votre ordinateur.</translation>
    </message>
    <message id="bx_first_open_pro_vault">
        <source>First open a PRO vault.</source>
        <translation>Ouvrez d'abord un coffre-fort PRO.</translation>
    </message>
    <message id="bx_first_open_vault">
        <source>First open the vault %1 - %2.</source>
        <translation>Ouvrez d'abord le coffre-fort %1 - %2.</translation>
    </message>
    <message id="bx_step_generating_secrets">
        <source>Generating secrets...</source>
        <translation>Génération des secrets...</translation>
    </message>
    <message id="bx_step_waiting_for_socket">
        <source>Waiting for browser extension to open the channel...</source>
        <translation>En attente de l'ouverture du canal par l'extension...</translation>
    </message>
    <message id="bx_step_setups_paused" numerus="yes">
        <source>Too many setup attempts. Setups are paused for %n seconds.</source>
        <translation>
            <numerusform>Trop de tentatives de configuration. Les configurations sont suspendues pendant %n seconde.</numerusform>
            <numerusform>Trop de tentatives de configuration. Les configurations sont suspendues pendant %n secondes.</numerusform>
        </translation>
    </message>
    <message id="bx_step_encrypting_secret">
        <source>Secret encryption...</source>
        <translation>Chiffrement du secret...</translation>
    </message>
    <message id="bx_step_waiting_for_code">
        <source>Waiting for the key decryption in the browser extension...</source>
        <translation>En attente du déchiffrement de la clé dans l'extension...</translation>
    </message>
    <message id="bx_step_verifying">
        <source>Verification of the extension...</source>
        <translation>Vérification de l'extension...</translation>
    </message>
    <message id="bx_step_timer_expired">
        <source>The configuration delay has expired.</source>
        <translation>Le délai de configuration a expiré.</translation>
    </message>
    <message id="bx_step_errored">
        <source>An error occured.</source>
        <translation>Une erreur est survenue.</translation>
    </message>
    <message id="bx_step_hack_detected">
        <source>Hack attempt detected!</source>
        <translation>Tentative de piratage détectée !</translation>
    </message>
    <message id="bx_setup_restart">
        <source>Start again</source>
        <translation>Recommencer</translation>
    </message>
    <message id="bx_setup_title">
        <source>Browser setup</source>
        <translation>Configuration d'un navigateur</translation>
    </message>
    <message id="bx_memorize_code">
        <source>Memorize this code.</source>
        <translation>Mémorisez ce code.</translation>
    </message>
    <message id="bx_activate_code">
        <source>Activate code and continue in browser</source>
        <translation>Activer le code et continuer dans le navigateur</translation>
    </message>
    <message id="bx_setup_note">
        <source>This authorization will have to be performed each time the app or the browser restarts.</source>
        <translation>Cette autorisation doit être refaite chaque fois que l'application ou le navigateur redémarre.</translation>
    </message>
    <message id="bx_setup_failed">
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message id="bx_setup_success">
        <source>Communication established with %1</source>
        <translation>Communication établie avec %1</translation>
    </message>
    <message id="bx_address_intro">
        <source>Then open this URL in the targetted browser or click it to open it into your default browser.</source>
        <translation>Puis ouvrez cette URL dans le navigateur ciblé ou cliquez dessus pour l'ouvrir dans votre navigateur par défaut.</translation>
    </message>
    <message id="bx_url_copied">
        <source>Url copied to clipboard</source>
        <translation>Url copié dans le presse-papier</translation>
    </message>
    <message id="bx_copy_failed">
        <source>Could not copy content to clipboard.</source>
        <translation>La copie dans le presse-papier a échoué.</translation>
    </message>
</context>
</TS>
