<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="exception_export_cell_too_long">
        <source>The entry “%1” cannot be exported to XLSX: its field “%2” is longer than 32,767 characters, the most a spreadsheet cell holds.</source>
        <translation>L’élément « %1 » ne peut pas être exporté en XLSX : son champ « %2 » dépasse 32 767 caractères, le maximum d’une cellule de tableur.</translation>
    </message>
</context>
</TS>
