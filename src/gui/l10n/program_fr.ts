<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="master_password_defined">
        <source>Password saved</source>
        <translation>Mot de passe enregistré</translation>
    </message>
    <message id="master_password_define_failed">
        <source>The password could not be set</source>
        <translation>Le mot de passe n&apos;a pas pu être configuré</translation>
    </message>
    <message id="totp_link_edit_account_confirmation">
        <source>We found an existing account which matches some information provided in the link :&#10;&#10;Account name : %1&#10;Login : %2&#10;&#10;Do you want to add this TOTP key to this account?</source>
        <translation>Nous avons trouvé un compte existant qui correspond à certaines informations fournies dans le lien :&#10;&#10;Nom du compte : %1&#10;Connexion : %2&#10;&#10;Voulez-vous ajouter cette clé TOTP à ce compte ?</translation>
    </message>
    <message id="totp_link_create_account_confirmation">
        <source>Do you want to create a new account for this TOTP key?</source>
        <translation>Voulez-vous créer un nouveau compte pour cette clé TOTP ?</translation>
    </message>
    <message id="totp_link_edit_existing_account_confirmation">
        <source>We found some existing accounts which matches some information provided in the link :&#10;&#10;%1&#10;&#10;Do you want to add this TOTP key to an existing account?</source>
        <translation>Nous avons trouvé des comptes existants qui correspondent à certaines informations fournies dans le lien :&#10;&#10;%1&#10;&#10;Voulez-vous ajouter cette clé TOTP à un compte existant ?</translation>
    </message>
    <message id="totp_link_account_edited">
        <source>Account edited</source>
        <translation>Compte modifié</translation>
    </message>
    <message id="totp_link_update_error">
        <source>Data update error: </source>
        <translation>Erreur de mise-à-jour des données : </translation>
    </message>
</context>
</TS>
