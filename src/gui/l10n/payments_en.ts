<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="payment_card_number_length">
        <source>Card number should contain between 12 and 19 digits.</source>
        <translation>Card number should contain between 12 and 19 digits.</translation>
    </message>
    <message id="payment_invalid_format">
        <source>Invalid format</source>
        <translation>Invalid format</translation>
    </message>
    <message id="payment_invalid_bic">
        <source>Invalid BIC</source>
        <translation>Invalid BIC</translation>
    </message>
    <message id="payment_card_title_label">
        <source>Card title</source>
        <translation>Card title</translation>
    </message>
    <message id="payment_card_title_hint">
        <source>My Visa card</source>
        <translation>My Visa card</translation>
    </message>
    <message id="payment_card_number_label">
        <source>Card number</source>
        <translation>Card number</translation>
    </message>
    <message id="payment_card_name_label">
        <source>Name on card</source>
        <translation>Name on card</translation>
    </message>
    <message id="payment_card_name_hint">
        <source>M DOE JOHN</source>
        <translation>M DOE JOHN</translation>
    </message>
    <message id="payment_card_expiry_label">
        <source>Expiry date (MM/YY)</source>
        <translation>Expiry date (MM/YY)</translation>
    </message>
    <message id="payment_cvv">
        <source>CVV</source>
        <translation>CVV</translation>
    </message>
    <message id="payment_card_postal_code_label">
        <source>Postal code (optional)</source>
        <translation>Postal code (optional)</translation>
    </message>
    <message id="payment_card_creation_title">
        <source>New credit card</source>
        <translation>New credit card</translation>
    </message>
    <message id="payment_card_edition_title">
        <source>Credit card edition</source>
        <translation>Credit card edition</translation>
    </message>
    <message id="payment_card_saved">
        <source>Credit card saved</source>
        <translation>Credit card saved</translation>
    </message>
    <message id="payment_iban_title_label">
        <source>IBAN title</source>
        <translation>IBAN title</translation>
    </message>
    <message id="payment_iban_title_hint">
        <source>My bank account</source>
        <translation>My bank account</translation>
    </message>
    <message id="payment_bic">
        <source>BIC</source>
        <translation>BIC</translation>
    </message>
    <message id="payment_optional">
        <source>optional</source>
        <translation>optional</translation>
    </message>
    <message id="payment_holder_label">
        <source>Account holder name</source>
        <translation>Account holder name</translation>
    </message>
    <message id="payment_iban_creation_title">
        <source>New IBAN</source>
        <translation>New IBAN</translation>
    </message>
    <message id="payment_iban_edition_title">
        <source>IBAN edition</source>
        <translation>IBAN edition</translation>
    </message>
    <message id="payment_iban_created">
        <source>IBAN created</source>
        <translation>IBAN created</translation>
    </message>
    <message id="payment_iban_saved">
        <source>IBAN saved</source>
        <translation>IBAN saved</translation>
    </message>
    <message id="payment_no_match">
        <source>No element matches your search</source>
        <translation>No element matches your search</translation>
    </message>
    <message id="payment_add_card">
        <source>Add a credit card</source>
        <translation>Add a credit card</translation>
    </message>
    <message id="payment_add_iban">
        <source>Add an IBAN</source>
        <translation>Add an IBAN</translation>
    </message>
    <message id="payment_add_first">
        <source>Add your first element</source>
        <translation>Add your first element</translation>
    </message>
    <message id="payment_safety_question">
        <source>Is it safe to keep my bank information here?</source>
        <translation>Is it safe to keep my bank information here?</translation>
    </message>
    <message id="payment_safety_answer">
        <source>As with the rest of your data, your bank card data can be accessed by you only.&#10;To be able to read it, one must first have access to your device, unlock it, then type your Kelvaro password (it would be easier to steal your bank card 😅).</source>
        <translation>As with the rest of your data, your bank card data can be accessed by you only.&#10;To be able to read it, one must first have access to your device, unlock it, then type your Kelvaro password (it would be easier to steal your bank card 😅).</translation>
    </message>
    <message id="payment_delete_confirm">
        <source>Delete this item?</source>
        <translation>Delete this item?</translation>
    </message>
    <message id="payment_card_deleted">
        <source>Credit card deleted</source>
        <translation>Credit card deleted</translation>
    </message>
    <message id="payment_iban_deleted">
        <source>IBAN deleted</source>
        <translation>IBAN deleted</translation>
    </message>
    <message id="secure_code_explanation">
        <source>You can save a secret code : bike padlock, parking digicode, wifi code...</source>
        <translation>You can save a secret code : bike padlock, parking digicode, wifi code...</translation>
    </message>
    <message id="secure_code_title_label">
        <source>Code title</source>
        <translation>Code title</translation>
    </message>
    <message id="secure_code_title_hint">
        <source>Bike padlock</source>
        <translation>Bike padlock</translation>
    </message>
    <message id="secure_code_code">
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message id="secure_code_creation_title">
        <source>New Code</source>
        <translation>New Code</translation>
    </message>
    <message id="secure_code_edition_title">
        <source>Code edition</source>
        <translation>Code edition</translation>
    </message>
    <message id="secure_code_created">
        <source>Code created</source>
        <translation>Code created</translation>
    </message>
    <message id="secure_code_edited">
        <source>Code edited</source>
        <translation>Code edited</translation>
    </message>
    <message id="connector_account_create_heading">
        <source>Create new account for</source>
        <translation>Create new account for</translation>
    </message>
    <message id="connector_account_title">
        <source>Account title</source>
        <translation>Account title</translation>
    </message>
    <message id="connector_account_newsletter">
        <source>Receive the newsletter</source>
        <translation>Receive the newsletter</translation>
    </message>
    <message id="connector_account_create_button">
        <source>Send data and create account</source>
        <translation>Send data and create account</translation>
    </message>
    <message id="connector_account_created">
        <source>Account created</source>
        <translation>Account created</translation>
    </message>
    <message id="connector_account_creation_error">
        <source>Account creation error: </source>
        <translation>Account creation error: </translation>
    </message>
    <message id="connector_account_edition_title">
        <source>Account edition</source>
        <translation>Account edition</translation>
    </message>
    <message id="connector_account_edited">
        <source>Account edited</source>
        <translation>Account edited</translation>
    </message>
    <message id="connector_account_update_data_error">
        <source>Data update error: %1</source>
        <translation>Data update error: %1</translation>
    </message>
    <message id="connector_account_connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="connector_account_connect_error">
        <source>Cannot connect: %1</source>
        <translation>Cannot connect: %1</translation>
    </message>
    <message id="connector_account_import_title">
        <source>Import a connected account</source>
        <translation>Import a connected account</translation>
    </message>
    <message id="connector_link_not_a_partner">
        <source>This url does not belongs to one of Kelvaro registered partners.</source>
        <translation>This url does not belongs to one of Kelvaro registered partners.</translation>
    </message>
    <message id="connector_link_import_error">
        <source>Cannot import data : </source>
        <translation>Cannot import data : </translation>
    </message>
    <message id="connector_link_creation_error">
        <source>Cannot create account with imported data : </source>
        <translation>Cannot create account with imported data : </translation>
    </message>
    <message id="connector_link_imported">
        <source>Account %1 imported</source>
        <translation>Account %1 imported</translation>
    </message>
</context>
</TS>
