<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="exception_export_cell_too_long">
        <source>The entry “%1” cannot be exported to XLSX: its field “%2” is longer than 32,767 characters, the most a spreadsheet cell holds.</source>
        <translation>L’élément « %1 » ne peut pas être exporté en XLSX : son champ « %2 » dépasse 32 767 caractères, le maximum d’une cellule de tableur.</translation>
    </message>
    <message id="exception_element_value_too_large">
        <source>Too long to be synchronised, not saved (a value is over %1 characters): %2</source>
        <translation>Trop long pour être synchronisé, non enregistré (une valeur dépasse %1 caractères) : %2</translation>
    </message>
    <message id="element_value_too_long">
        <source>At most %1 characters: a longer value cannot be synchronised.</source>
        <translation>%1 caractères au plus : une valeur plus longue ne peut pas être synchronisée.</translation>
    </message>
</context>
</TS>
