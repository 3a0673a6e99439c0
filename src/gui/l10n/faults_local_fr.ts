<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="exception_empty_vault_data">
        <source>The file of this vault is missing. Please contact our support.</source>
        <translation>Le fichier de ce coffre-fort est introuvable. Veuillez contacter notre support.</translation>
    </message>
</context>
</TS>
