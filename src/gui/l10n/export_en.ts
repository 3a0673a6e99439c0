<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="exception_export_cell_too_long">
        <source>The entry “%1” cannot be exported to XLSX: its field “%2” is longer than 32,767 characters, the most a spreadsheet cell holds.</source>
        <translation>The entry “%1” cannot be exported to XLSX: its field “%2” is longer than 32,767 characters, the most a spreadsheet cell holds.</translation>
    </message>
    <message id="exception_element_value_too_large">
        <source>Too long to be synchronised, not saved (a value is over %1 characters): %2</source>
        <translation>Too long to be synchronised, not saved (a value is over %1 characters): %2</translation>
    </message>
    <message id="element_value_too_long">
        <source>At most %1 characters: a longer value cannot be synchronised.</source>
        <translation>At most %1 characters: a longer value cannot be synchronised.</translation>
    </message>
</context>
</TS>
