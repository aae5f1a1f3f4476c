<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TFormUP</name>
    <message>
        <source>Обновление программы </source>
        <translation>Program update </translation>
    </message>
    <message>
        <source>Начать загрузку обновления?</source>
        <translation>Start downloading the update?</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Ошибка загрузки.</source>
        <translation>Download error.</translation>
    </message>
    <message>
        <source>Недопустимое имя файла установки в файле __update.</source>
        <translation>Invalid installer file name in the __update file.</translation>
    </message>
    <message>
        <source>Не удалось сохранить загруженный файл.</source>
        <translation>The downloaded file could not be saved.</translation>
    </message>
    <message>
        <source>Загрузка: </source>
        <translation>Download: </translation>
    </message>
    <message>
        <source>%1 КБ</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>Загруженный файл повреждён.</source>
        <translation>The downloaded file is damaged.</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Подлинность загруженного файла проверить нельзя. Запустить его?</source>
        <translation>The downloaded file cannot be verified. Start it anyway?</translation>
    </message>
    <message>
        <source>Не удалось запустить программу установки.</source>
        <translation>The installer could not be started.</translation>
    </message>
    <message>
        <source>Прервать загрузку?</source>
        <translation>Abort the download?</translation>
    </message>
    <message>
        <source>Неверные параметры запуска!</source>
        <translation>Invalid launch parameters!</translation>
    </message>
</context>
</TS>
