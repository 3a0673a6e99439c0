<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="payment_card_number_length">
        <source>Card number should contain between 12 and 19 digits.</source>
        <translation>Le numéro de carte doit comporter entre 12 et 19 chiffres.</translation>
    </message>
    <message id="payment_invalid_format">
        <source>Invalid format</source>
        <translation>Format incorrect</translation>
    </message>
    <message id="payment_invalid_bic">
        <source>Invalid BIC</source>
        <translation>BIC invalide</translation>
    </message>
    <message id="payment_card_title_label">
        <source>Card title</source>
        <translation>Titre de la carte</translation>
    </message>
    <message id="payment_card_title_hint">
        <source>My Visa card</source>
        <translation>Ma carte Visa</translation>
    </message>
    <message id="payment_card_number_label">
        <source>Card number</source>
        <translation>Numéro de carte</translation>
    </message>
    <message id="payment_card_name_label">
        <source>Name on card</source>
        <translation>Nom sur la carte</translation>
    </message>
    <message id="payment_card_name_hint">
        <source>M DOE JOHN</source>
        <translation>M DUPONT JEAN</translation>
    </message>
    <message id="payment_card_expiry_label">
        <source>Expiry date (MM/YY)</source>
        <translation>Date d'expiration (MM/YY)</translation>
    </message>
    <message id="payment_cvv">
        <source>CVV</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>CVV</translation>
    </message>
    <message id="payment_card_postal_code_label">
        <source>Postal code (optional)</source>
        <translation>Code postal (optionnel)</translation>
    </message>
    <message id="payment_card_creation_title">
        <source>New credit card</source>
        <translation>Nouvelle carte de crédit</translation>
    </message>
    <message id="payment_card_edition_title">
        <source>Credit card edition</source>
        <translation>Modification de carte</translation>
    </message>
    <message id="payment_card_saved">
        <source>Credit card saved</source>
        <translation>Carte de crédit enregistrée</translation>
    </message>
    <message id="payment_iban_title_label">
        <source>IBAN title</source>
        <translation>Titre de l'IBAN</translation>
    </message>
    <message id="payment_iban_title_hint">
        <source>My bank account</source>
        <translation>Mon compte bancaire</translation>
    </message>
    <message id="payment_bic">
        <source>BIC</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>BIC</translation>
    </message>
    <message id="payment_optional">
        <source>optional</source>
        <translation>optionnel</translation>
    </message>
    <message id="payment_holder_label">
        <source>Account holder name</source>
        <translation>Nom du titulaire</translation>
    </message>
    <message id="payment_iban_creation_title">
        <source>New IBAN</source>
        <translation>Nouvel IBAN</translation>
    </message>
    <message id="payment_iban_edition_title">
        <source>IBAN edition</source>
        <translation>Modification d'IBAN</translation>
    </message>
    <message id="payment_iban_created">
        <source>IBAN created</source>
        <translation>IBAN créé</translation>
    </message>
    <message id="payment_iban_saved">
        <source>IBAN saved</source>
        <translation>IBAN enregistré</translation>
    </message>
    <message id="payment_no_match">
        <source>No element matches your search</source>
        <translation>Aucun élément ne correspond à votre recherche</translation>
    </message>
    <message id="payment_add_card">
        <source>Add a credit card</source>
        <translation>Ajouter une carte de crédit</translation>
    </message>
    <message id="payment_add_iban">
        <source>Add an IBAN</source>
        <translation>Ajouter un IBAN</translation>
    </message>
    <message id="payment_add_first">
        <source>Add your first element</source>
        <translation>Ajouter votre premier élément</translation>
    </message>
    <message id="payment_safety_question">
        <source>Is it safe to keep my bank information here?</source>
        <translation>Est-il sécurisé de conserver mes informations bancaires ici ?</translation>
    </message>
    <message id="payment_safety_answer">
        <source>As with the rest of your data, your bank card data can be accessed by you only.&#10;To be able to read it, one must first have access to your device, unlock it, then type your Kelvaro password (it would be easier to steal your bank card 😅).</source>
        <translation>Comme pour le reste de vos données, les données de votre carte bancaire ne sont accessibles que par vous. Pour pouvoir les lire, il faudrait d'abord avoir accès à votre appareil, le déverrouiller, puis saisir votre mot de passe Kelvaro (il serait plus simple de voler votre carte bancaire 😅).</translation>
    </message>
    <message id="payment_delete_confirm">
        <source>Delete this item?</source>
        <translation>Supprimer cet élément ?</translation>
    </message>
    <message id="payment_card_deleted">
        <source>Credit card deleted</source>
        <translation>Carte supprimée</translation>
    </message>
    <message id="payment_iban_deleted">
        <source>IBAN deleted</source>
        <translation>IBAN supprimé</translation>
    </message>
    <message id="secure_code_explanation">
        <source>You can save a secret code : bike padlock, parking digicode, wifi code...</source>
        <translation>Vous pouvez enregistrer un code secret : cadenas de vélo, digicode de parking, code wifi...</translation>
    </message>
    <message id="secure_code_title_label">
        <source>Code title</source>
        <translation>Titre du code</translation>
    </message>
    <message id="secure_code_title_hint">
        <source>Bike padlock</source>
        <translation>Cadenas de vélo</translation>
    </message>
    <message id="secure_code_code">
        <source>Code</source>
        <translatorcomment>same in both languages</translatorcomment>
        <translation>Code</translation>
    </message>
    <message id="secure_code_creation_title">
        <source>New Code</source>
        <translation>Nouveau code</translation>
    </message>
    <message id="secure_code_edition_title">
        <source>Code edition</source>
        <translation>Modification du code</translation>
    </message>
    <message id="secure_code_created">
        <source>Code created</source>
        <translation>Code créé</translation>
    </message>
    <message id="secure_code_edited">
        <source>Code edited</source>
        <translation>Code modifié</translation>
    </message>
    <message id="connector_account_create_heading">
        <source>Create new account for</source>
        <translation>Créer un nouveau compte pour</translation>
    </message>
    <message id="connector_account_title">
        <source>Account title</source>
        <translation>Titre du compte</translation>
    </message>
    <message id="connector_account_newsletter">
        <source>Receive the newsletter</source>
        <translation>Recevoir la newsletter</translation>
    </message>
    <message id="connector_account_create_button">
        <source>Send data and create account</source>
        <translation>Envoyer les données et créer un compte</translation>
    </message>
    <message id="connector_account_created">
        <source>Account created</source>
        <translation>Compte créé</translation>
    </message>
    <message id="connector_account_creation_error">
        <source>Account creation error: </source>
        <translation>Erreur de création du compte : </translation>
    </message>
    <message id="connector_account_edition_title">
        <source>Account edition</source>
        <translation>Modification du compte</translation>
    </message>
    <message id="connector_account_edited">
        <source>Account edited</source>
        <translation>Compte modifié</translation>
    </message>
    <message id="connector_account_update_data_error">
        <source>Data update error: %1</source>
        <translation>Erreur de mise-à-jour des données : %1</translation>
    </message>
    <message id="connector_account_connect">
        <source>Connect</source>
        <translation>Connexion</translation>
    </message>
    <message id="connector_account_connect_error">
        <source>Cannot connect: %1</source>
        <translation>Erreur de connexion : %1</translation>
    </message>
    <message id="connector_account_import_title">
        <source>Import a connected account</source>
        <translation>Importer un compte connecté</translation>
    </message>
    <message id="connector_link_not_a_partner">
        <source>This url does not belongs to one of Kelvaro registered partners.</source>
        <translation>Cette url n'appartient à aucun des partenaires enregistrés d'Kelvaro.</translation>
    </message>
    <message id="connector_link_import_error">
        <source>Cannot import data : </source>
        <translation>Impossible d'importer les données : </translation>
    </message>
    <message id="connector_link_creation_error">
        <source>Cannot create account with imported data : </source>
        <translation>Impossible de créer un compte avec les données importées : </translation>
    </message>
    <message id="connector_link_imported">
        <source>Account %1 imported</source>
        <translation>Compte %1 importé</translation>
    </message>
</context>
</TS>
