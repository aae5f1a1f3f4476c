<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>InstallerDownload</name>
    <message>
        <source>сервер не присылает данных уже %1 с</source>
        <translation>the server has sent nothing for %1 s</translation>
    </message>
    <message>
        <source>файл не записан: %1</source>
        <translation>the file could not be written: %1</translation>
    </message>
    <message>
        <source>загрузка оборвалась: получено %1 из %2 байт</source>
        <translation>the download broke off after %1 of %2 bytes</translation>
    </message>
    <message>
        <source>сервер не прислал данных</source>
        <translation>the server sent nothing</translation>
    </message>
    <message>
        <source>сервер отправил загрузку на другой адрес (ответ %1)</source>
        <translation>the server sent the download to another address (response %1)</translation>
    </message>
    <message>
        <source>сервер ответил %1</source>
        <translation>the server responded with %1</translation>
    </message>
</context>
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
    <message>
        <source>В папку %1 могут записывать другие пользователи; программа установки туда не загружается.</source>
        <translation>Other users can write to the folder %1, so the installer is not downloaded there.</translation>
    </message>
    <message>
        <source>Программа установки не загружена: %1.</source>
        <translation>The installer was not downloaded: %1.</translation>
    </message>
    <message>
        <source>Запустить программу снова?</source>
        <translation>Start the program again?</translation>
    </message>
    <message>
        <source>Не удалось запустить программу.</source>
        <translation>Could not start the program.</translation>
    </message>
    <message>
        <source>Программа установки загружена: %1
Эта сборка программы не может проверить подпись производителя, поэтому файл не запускается сам. Установите его вручную.</source>
        <translation>The installer was downloaded: %1
This build of the program cannot check the maker&apos;s signature, so the file is not started by itself. Install it yourself.</translation>
    </message>
    <message>
        <source>Загруженный файл не подписан производителем. Он удалён, ничего не запущено.</source>
        <translation>The downloaded file is not signed by the maker. It was deleted and nothing was started.</translation>
    </message>
    <message>
        <source>Подпись загруженного файла не подтверждает, что его выпустил производитель. Файл удалён, ничего не запущено.</source>
        <translation>The downloaded file&apos;s signature does not show that the maker released it. The file was deleted and nothing was started.</translation>
    </message>
</context>
</TS>
