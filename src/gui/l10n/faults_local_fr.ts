<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>kelvaro</name>
    <message id="exception_empty_vault_data">
        <source>The file of this vault is missing. Please contact our support.</source>
        <translation>Le fichier de ce coffre-fort est introuvable. Veuillez contacter notre support.</translation>
    </message>
    <message id="vault_list_repaired">
        <source>The list of your vaults was damaged and has been repaired. Vaults found on this computer are listed again.</source>
        <translation>La liste de vos coffres-forts était endommagée et a été réparée. Les coffres-forts trouvés sur cet ordinateur y figurent de nouveau.</translation>
    </message>
</context>
</TS>
