<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kelvaro</name>
    <message id="app_bar_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="app_bar_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
