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
    <message id="credential_move_failed_code_reason">
        <source>Cannot move code: %1</source>
        <translation>Impossible de déplacer le code : %1</translation>
    </message>
    <message id="credential_move_failed_account_reason">
        <source>Cannot move account: %1</source>
        <translation>Impossible de déplacer le compte : %1</translation>
    </message>
    <message id="folder_move_failed_reason">
        <source>Cannot move this folder: %1</source>
        <translation>Impossible de déplacer ce dossier : %1</translation>
    </message>
    <message id="credential_share_failed_reason">
        <source>Cannot share credential: %1</source>
        <translation>Cannot share credential : %1</translation>
    </message>
</context>
</TS>
