<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>AllSettings</name>
    <message>
        <source>Настройки сохранены не полностью:</source>
        <translation>Not all settings were saved:</translation>
    </message>
    <message>
        <source>Папки из файла настроек не подходят для этой системы, используются папки по умолчанию</source>
        <translation>The folders in the settings file do not suit this system; the default folders are used</translation>
    </message>
</context>
<context>
    <name>CarNames</name>
    <message>
        <source>Не удалось прочитать список автомобилей %1: %2</source>
        <translation>Cannot read the car-name list %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать список автомобилей %1: %2</source>
        <translation>Cannot write the car-name list %1: %2</translation>
    </message>
    <message>
        <source>Не удалось удалить список автомобилей %1: %2</source>
        <translation>Cannot delete the car-name list %1: %2</translation>
    </message>
</context>
<context>
    <name>ChartView</name>
    <message>
        <source>Уровень </source>
        <translation>Level </translation>
    </message>
    <message>
        <source>Макс. </source>
        <translation>Max. </translation>
    </message>
    <message>
        <source>Давление</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>Курсоры</source>
        <translation>Cursors</translation>
    </message>
    <message>
        <source>Курсоры: щелчок ставит курсор, перетаскивание двигает его, Esc убирает оба</source>
        <translation>Cursors: a click places a cursor, dragging moves it, Esc removes both</translation>
    </message>
    <message>
        <source>%1: %2 с, %3</source>
        <translation>%1: %2 s, %3</translation>
    </message>
    <message>
        <source>Δt = %1 с, Δp = %2</source>
        <translation>Δt = %1 s, Δp = %2</translation>
    </message>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
    <message>
        <source>бар</source>
        <translation>bar</translation>
    </message>
</context>
<context>
    <name>CompareBars</name>
    <message>
        <source>нет измерения</source>
        <translation>not measured</translation>
    </message>
    <message>
        <source>%1 бар</source>
        <translation>%1 bar</translation>
    </message>
    <message>
        <source>%1 бар · %2 % — ниже порога</source>
        <translation>%1 bar · %2 % — below the threshold</translation>
    </message>
    <message>
        <source>%1 бар · %2 %</source>
        <translation>%1 bar · %2 %</translation>
    </message>
</context>
<context>
    <name>CompressionReport</name>
    <message>
        <source>Цилиндр</source>
        <translation>Cylinder</translation>
    </message>
    <message>
        <source>Исполнитель</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>Заключение</source>
        <translation>Conclusion</translation>
    </message>
    <message>
        <source>Автомобиль</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <source>Отчет не подготовлен</source>
        <translation>The report has not been prepared</translation>
    </message>
    <message>
        <source>Сравнение цилиндров</source>
        <translation>Cylinder comparison</translation>
    </message>
    <message>
        <source>Кривые совмещены по первому такту сжатия: t&#xa0;=&#xa0;0 — первый подъём выше уровня старта %1.</source>
        <translation>Curves aligned at their first compression stroke: t&#xa0;=&#xa0;0 is the first rise above the start level %1.</translation>
    </message>
    <message>
        <source>Доля от лучшего цилиндра; порог исправности %1 %</source>
        <translation>Share of the best cylinder; pass from %1 %</translation>
    </message>
    <message>
        <source>Цилиндр %1</source>
        <translation>Cylinder %1</translation>
    </message>
    <message>
        <source>нет измерения</source>
        <translation>not measured</translation>
    </message>
    <message>
        <source>%1 бар</source>
        <translation>%1 bar</translation>
    </message>
    <message>
        <source>%1 бар · %2 % — ниже порога</source>
        <translation>%1 bar · %2 % — below the threshold</translation>
    </message>
    <message>
        <source>%1 бар · %2 %</source>
        <translation>%1 bar · %2 %</translation>
    </message>
    <message>
        <source>ru_RU</source>
        <comment>the locale of the report&apos;s date</comment>
        <translation>en_GB</translation>
    </message>
    <message>
        <source>Нет измерения</source>
        <translation>No measurement</translation>
    </message>
    <message>
        <source>Компрессия = %1 бар</source>
        <translation>Compression: %1 bar</translation>
    </message>
    <message>
        <source>не измерялся</source>
        <translation>not measured</translation>
    </message>
</context>
<context>
    <name>CompressionTest</name>
    <message>
        <source>Не удалось создать папку %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Предыдущие результаты текущего измерения будут потеряны. Продолжить?</source>
        <translation>The results of the current measurement will be lost. Continue?</translation>
    </message>
    <message>
        <source>Не удалось создать папку для журнала компрессии</source>
        <translation>Cannot create the folder for the compression log</translation>
    </message>
    <message>
        <source>Не удалось сохранить кривую %1: %2</source>
        <translation>Could not save the curve %1: %2</translation>
    </message>
    <message>
        <source>Экспорт теста в CSV</source>
        <translation>Export the test to CSV</translation>
    </message>
    <message>
        <source>Кривые измеренных цилиндров в один файл CSV: столбец времени и столбец на цилиндр</source>
        <translation>The measured cylinders&apos; curves in one CSV file: a time column and a column per cylinder</translation>
    </message>
    <message>
        <source>Сохранить в истории</source>
        <translation>Keep in the history</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <translation>Don&apos;t keep</translation>
    </message>
    <message>
        <source>Кривая неполная: часть отсчётов прибора не дошла до программы (%1 с из %2 с).</source>
        <translation>Incomplete curve: some of the instrument&apos;s samples never reached the program (%1 s of %2 s).</translation>
    </message>
    <message>
        <source>Цилиндр %1: %2</source>
        <translation>Cylinder %1: %2</translation>
    </message>
    <message>
        <source>Идёт измерение цилиндра. Остановите его кнопкой «Стоп», затем повторите.</source>
        <translation>A cylinder is being measured. Stop it with the Stop button, then try again.</translation>
    </message>
    <message>
        <source>Измеренные цилиндры не сохранены в истории и будут потеряны. Сохранить их в истории?</source>
        <translation>The measured cylinders have not been kept in the history and will be lost. Keep them in the history?</translation>
    </message>
    <message>
        <source>файл не дописан: его запись прервалась</source>
        <translation>the file is unfinished: its recording was cut off</translation>
    </message>
    <message>
        <source>в файле нет длительности кривой</source>
        <translation>the file holds no duration for its curve</translation>
    </message>
    <message>
        <source>в файле нет отсчётов</source>
        <translation>the file holds no samples</translation>
    </message>
    <message>
        <source>Цилиндр %1 (%2): %3</source>
        <translation>Cylinder %1 (%2): %3</translation>
    </message>
    <message>
        <source>Не все цилиндры теста удалось открыть; у них нет результата:
%1</source>
        <translation>Some cylinders of the test could not be opened; they have no result:
%1</translation>
    </message>
    <message>
        <source>Нет измеренных цилиндров для экспорта.</source>
        <translation>There are no measured cylinders to export.</translation>
    </message>
    <message>
        <source>Нельзя записать CSV в %1: это файл кривой цилиндра. Файл оставлен как был.</source>
        <translation>Cannot write the CSV to %1: it is a cylinder&apos;s curve file. The file was left as it was.</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>Экспорт в CSV</source>
        <translation>Export to CSV</translation>
    </message>
    <message>
        <source>CSV сохранён: %1</source>
        <translation>CSV saved: %1</translation>
    </message>
    <message>
        <source>В этом тесте нет измеренных цилиндров.</source>
        <translation>This test has no measured cylinders.</translation>
    </message>
</context>
<context>
    <name>CylinderCompareView</name>
    <message>
        <source>Цилиндр %1</source>
        <translation>Cylinder %1</translation>
    </message>
    <message>
        <source>Время от первого такта сжатия, с</source>
        <translation>Time from the first compression stroke, s</translation>
    </message>
    <message>
        <source>Давление, бар</source>
        <translation>Pressure, bar</translation>
    </message>
    <message>
        <source>Нет законченных цилиндров: измерьте цилиндры или откройте измерение из истории.</source>
        <translation>No finished cylinders: measure the cylinders or open a test from the history.</translation>
    </message>
    <message>
        <source>Кривые совмещены по первому такту сжатия: t&#xa0;=&#xa0;0 — первый подъём выше уровня старта %1.</source>
        <translation>Curves aligned at their first compression stroke: t&#xa0;=&#xa0;0 is the first rise above the start level %1.</translation>
    </message>
    <message>
        <source>%1: кривая не поднималась выше уровня старта, показана от начала.</source>
        <translation>%1: the curve never rose above the start level; shown from its beginning.</translation>
    </message>
    <message>
        <source>Сравнение цилиндров</source>
        <translation>Cylinder comparison</translation>
    </message>
    <message>
        <source>Порог исправности, % от лучшего</source>
        <translation>Pass from, % of the best</translation>
    </message>
    <message>
        <source>Цилиндр, давление которого ниже этой доли от лучшего цилиндра, отмечается как неисправный</source>
        <translation>A cylinder whose pressure is below this share of the best cylinder is marked faulty</translation>
    </message>
    <message>
        <source>исправен</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ниже порога</source>
        <translation>below the threshold</translation>
    </message>
    <message>
        <source>порог</source>
        <translation>threshold</translation>
    </message>
</context>
<context>
    <name>CylinderComparison</name>
    <message>
        <source>нет файла кривой</source>
        <translation>no curve file</translation>
    </message>
    <message>
        <source>файл кривой не дописан: %1</source>
        <translation>the curve file was never finished: %1</translation>
    </message>
    <message>
        <source>в файле кривой нет длительности: %1</source>
        <translation>the curve file holds no duration: %1</translation>
    </message>
</context>
<context>
    <name>DeviationChart</name>
    <message>
        <source>Отклонение</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>Давление</source>
        <translation>Pressure</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>В системе нет программы для просмотра HTML-страниц. Файл справки:</source>
        <translation>No program for viewing HTML pages is installed. The manual is:</translation>
    </message>
    <message>
        <source>Открыть в браузере</source>
        <translation>Open in the browser</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>LivePoll</name>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Пуск</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Давление</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>Разряжение</source>
        <translation>Vacuum</translation>
    </message>
    <message>
        <source>Компрессия</source>
        <translation>Compression</translation>
    </message>
</context>
<context>
    <name>LiveView</name>
    <message>
        <source>Сохранить настройки уровня старта и масштаба для текущего датчика.</source>
        <translation>Save the start level and scale settings for the current sensor.</translation>
    </message>
    <message>
        <source>Выбор датчика давления</source>
        <translation>Select the pressure sensor</translation>
    </message>
    <message>
        <source>бар</source>
        <translation>bar</translation>
    </message>
</context>
<context>
    <name>LogCopyWindow</name>
    <message>
        <source>Не удалось создать папку: %1</source>
        <translation>Could not create the folder: %1</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Изменить имя измерения?</source>
        <translation>Rename the measurement?</translation>
    </message>
</context>
<context>
    <name>LogsView</name>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Прибор не ответил, какой лог он записал.</source>
        <translation>The instrument did not say which log it recorded.</translation>
    </message>
    <message>
        <source>Не найдено ни одного измерения!</source>
        <translation>No measurements found!</translation>
    </message>
    <message>
        <source>Копирование из прибора отменено, ничего не сохранено.</source>
        <translation>The copy from the instrument was cancelled; nothing was kept.</translation>
    </message>
    <message>
        <source>Изм. компрессии </source>
        <translation>Compression test </translation>
    </message>
    <message>
        <source>Изм. давления </source>
        <translation>Pressure test </translation>
    </message>
    <message>
        <source>Удалены неполные копии журнала прибора, прерванные сбоем (журнал остаётся в приборе): %1.</source>
        <translation>Incomplete copies of the instrument&apos;s log, cut off by a failure, were removed (the log is still in the instrument): %1.</translation>
    </message>
    <message>
        <source>Незаконченные каналы компрессии не учтены как измерения: %1.</source>
        <translation>Unfinished compression channels were not counted as measurements: %1.</translation>
    </message>
    <message>
        <source>Не удалось восстановить прерванное измерение: %1</source>
        <translation>Could not recover an interrupted measurement: %1</translation>
    </message>
    <message>
        <source>Измерения, прерванные сбоем программы, внесены в историю: %1.</source>
        <translation>Measurements interrupted by a program failure were added to the history: %1.</translation>
    </message>
    <message>
        <source>Копирование из прибора отменено; цилиндры, скопированные до отмены, сохранены.</source>
        <translation>The copy from the instrument was cancelled; the cylinders copied before that were kept.</translation>
    </message>
</context>
<context>
    <name>PressurePlayback</name>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>Нельзя записать CSV в %1: это сам файл журнала. Файл оставлен как был.</source>
        <translation>Cannot write the CSV to %1: it is the log file itself. The file was left as it was.</translation>
    </message>
    <message>
        <source>Журнал %1 не дописан: его запись прервалась. Отсчёты показаны с частотой записи, по %2 мс.</source>
        <translation>The log %1 is unfinished: its recording was cut off. Its samples are shown at the recording&apos;s rate, one every %2 ms.</translation>
    </message>
    <message>
        <source>На графике нет кривой из файла.</source>
        <translation>There is no stored curve on the chart to export.</translation>
    </message>
</context>
<context>
    <name>PressureRecording</name>
    <message>
        <source>Не удалось создать папку для записи: %1</source>
        <translation>Could not create the folder for the recording: %1</translation>
    </message>
    <message>
        <source>Изм. давления </source>
        <translation>Pressure test </translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Изменить имя измерения?</source>
        <translation>Rename the measurement?</translation>
    </message>
    <message>
        <source>Запись давления закрыта и внесена в историю как «%1».</source>
        <translation>The pressure recording was closed and entered in the history as &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>ProgramWindows</name>
    <message>
        <source>Файл настроек %1 повреждён: он отложен как %1.bad, используются значения по умолчанию.</source>
        <translation>The settings file %1 was damaged: it was set aside as %1.bad, and the defaults are used.</translation>
    </message>
</context>
<context>
    <name>ReportHistory</name>
    <message>
        <source>Не удалось прочитать историю отчетов %1: %2</source>
        <translation>Cannot read the report history %1: %2</translation>
    </message>
    <message>
        <source>История отчетов %1 повреждена и отложена как %2; список начат заново.</source>
        <translation>The report history %1 is damaged and was set aside as %2; the list starts anew.</translation>
    </message>
    <message>
        <source>Не удалось записать историю отчетов %1: %2</source>
        <translation>Cannot write the report history %1: %2</translation>
    </message>
    <message>
        <source>Файл %1 лежит вне папки экспорта и не удален.</source>
        <translation>The file %1 lies outside the export folder and was not deleted.</translation>
    </message>
    <message>
        <source>Не удалось удалить файл %1: %2</source>
        <translation>Cannot delete the file %1: %2</translation>
    </message>
    <message>
        <source>История отчетов %1 не была бы прочитана после записи и оставлена как есть.</source>
        <translation>The report history %1 would not read back once written and was left as it is.</translation>
    </message>
</context>
<context>
    <name>ReportPage</name>
    <message>
        <source>Не удалось построить PDF</source>
        <translation>The PDF could not be built</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>ReportsView</name>
    <message>
        <source>Очистить историю</source>
        <translation>Clear the car names</translation>
    </message>
    <message>
        <source>Печать</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Отчет не сохранен: %1</source>
        <translation>The report was not saved: %1</translation>
    </message>
    <message>
        <source>Отчет сохранен: %1</source>
        <translation>Report saved: %1</translation>
    </message>
    <message>
        <source>Изм. компрессии </source>
        <translation>Compression test </translation>
    </message>
    <message>
        <source>Исправен</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Не исправен: </source>
        <translation>Faulty cylinders: </translation>
    </message>
    <message>
        <source>Не удалось отправить на печать: %1</source>
        <translation>Could not print: %1</translation>
    </message>
    <message>
        <source>Удалить </source>
        <translation>Delete </translation>
    </message>
    <message>
        <source> файл(а) с диска?</source>
        <translation> file(s) from disk?</translation>
    </message>
    <message>
        <source>Снимок графика сохранен: %1</source>
        <translation>Chart picture saved: %1</translation>
    </message>
    <message>
        <source>Не удалось сохранить снимок графика: %1</source>
        <translation>Could not save the chart picture: %1</translation>
    </message>
    <message>
        <source>нет картинки графика</source>
        <translation>no picture of the chart</translation>
    </message>
    <message>
        <source>Удалить все запомненные названия автомобилей?</source>
        <translation>Forget all the car names used so far?</translation>
    </message>
    <message>
        <source>Не удалось открыть папку: %1</source>
        <translation>Could not open the folder: %1</translation>
    </message>
    <message>
        <source>Отчет сохранен: %1. &lt;a href=&quot;%2&quot;&gt;Открыть папку&lt;/a&gt;</source>
        <translation>Report saved: %1. &lt;a href=&quot;%2&quot;&gt;Open the folder&lt;/a&gt;</translation>
    </message>
    <message>
        <source> цилиндр %1,</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1%2</source>
        <comment>the faulty cylinders so far, then one more</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Не удалось открыть отчет (нет программы для просмотра PDF?): %1</source>
        <translation>Could not open the report (is a PDF viewer installed?): %1</translation>
    </message>
</context>
<context>
    <name>SensorSelection</name>
    <message>
        <source>Разряжение</source>
        <translation>Vacuum</translation>
    </message>
    <message>
        <source> бар</source>
        <translation> bar</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Не удалось создать папку настроек</source>
        <translation>Cannot create the settings folder</translation>
    </message>
    <message>
        <source>Недопустимое имя раздела настроек: %1</source>
        <translation>Invalid settings section name: %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл настроек %1</source>
        <translation>Cannot read the settings file %1</translation>
    </message>
    <message>
        <source>Файл настроек %1 не был бы прочитан после записи, он оставлен как есть</source>
        <translation>The settings file %1 would not be readable once written; it is left as it was</translation>
    </message>
    <message>
        <source>Не удалось записать файл настроек %1: %2</source>
        <translation>Cannot write the settings file %1: %2</translation>
    </message>
</context>
<context>
    <name>SimulatorWindow</name>
    <message>
        <source>Симулятор прибора</source>
        <translation>Instrument simulator</translation>
    </message>
    <message>
        <source>Сигнал:</source>
        <translation>Signal:</translation>
    </message>
    <message>
        <source>Батарея:</source>
        <translation>Battery:</translation>
    </message>
    <message>
        <source>Компрессия</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Давление в рампе</source>
        <translation>Rail pressure</translation>
    </message>
    <message>
        <source>Разряжение</source>
        <translation>Vacuum</translation>
    </message>
    <message>
        <source>Нет сигнала</source>
        <translation>No signal</translation>
    </message>
    <message>
        <source>0 — разряжена</source>
        <translation>0 — empty</translation>
    </message>
    <message>
        <source>1 — 20 %</source>
        <translation>1 — 20 %</translation>
    </message>
    <message>
        <source>2 — 40 %</source>
        <translation>2 — 40 %</translation>
    </message>
    <message>
        <source>3 — 60 %</source>
        <translation>3 — 60 %</translation>
    </message>
    <message>
        <source>4 — полная</source>
        <translation>4 — full</translation>
    </message>
    <message>
        <source>Прибор отключён</source>
        <translation>Instrument disconnected</translation>
    </message>
    <message>
        <source>Прибор подключён: загрузчик</source>
        <translation>Instrument connected: boot loader</translation>
    </message>
    <message>
        <source>Прибор подключён: основная программа</source>
        <translation>Instrument connected: main firmware</translation>
    </message>
    <message>
        <source>Версия ПО прибора: %1</source>
        <translation>Instrument firmware version: %1</translation>
    </message>
    <message>
        <source>Отключить прибор</source>
        <translation>Unplug the instrument</translation>
    </message>
    <message>
        <source>Подключить прибор</source>
        <translation>Plug in the instrument</translation>
    </message>
    <message>
        <source>Вернуться в основную программу</source>
        <translation>Back to the main firmware</translation>
    </message>
    <message>
        <source>Перейти в загрузчик</source>
        <translation>Switch to the boot loader</translation>
    </message>
    <message>
        <source>Подключить постороннее HID-устройство</source>
        <translation>Plug in an unrelated HID device</translation>
    </message>
    <message>
        <source>Отключить постороннее HID-устройство</source>
        <translation>Unplug the unrelated HID device</translation>
    </message>
</context>
<context>
    <name>TCilList</name>
    <message>
        <source>Новое измерение</source>
        <translation>New measurement</translation>
    </message>
    <message>
        <source>Выбор цилиндров</source>
        <translation>Choose a cylinder</translation>
    </message>
    <message>
        <source>Сравнить цилиндры</source>
        <translation>Compare cylinders</translation>
    </message>
    <message>
        <source>Кривые и максимумы всех измеренных цилиндров рядом</source>
        <translation>The curves and maxima of all measured cylinders side by side</translation>
    </message>
</context>
<context>
    <name>TCompressPanel</name>
    <message>
        <source>Цилиндр</source>
        <translation>Cylinder</translation>
    </message>
    <message>
        <source>Исправен</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Цилиндр исправен</source>
        <translation>The cylinder is OK</translation>
    </message>
    <message>
        <source>Не исправен</source>
        <translation>Faulty</translation>
    </message>
    <message>
        <source>Цилиндр не исправен</source>
        <translation>The cylinder is faulty</translation>
    </message>
    <message>
        <source>Уровень старта</source>
        <translation>Start level</translation>
    </message>
    <message>
        <source>Настройка уровня старта записи</source>
        <translation>The pressure at which recording starts</translation>
    </message>
</context>
<context>
    <name>TFComprLog</name>
    <message>
        <source>Чтение лога компрессии</source>
        <translation>Reading the compression log</translation>
    </message>
    <message>
        <source>Цилиндр 1</source>
        <translation>Cylinder 1</translation>
    </message>
    <message>
        <source>Цилиндр 2</source>
        <translation>Cylinder 2</translation>
    </message>
    <message>
        <source>Цилиндр 3</source>
        <translation>Cylinder 3</translation>
    </message>
    <message>
        <source>Цилиндр 4</source>
        <translation>Cylinder 4</translation>
    </message>
    <message>
        <source>Цилиндр 5</source>
        <translation>Cylinder 5</translation>
    </message>
    <message>
        <source>Цилиндр 6</source>
        <translation>Cylinder 6</translation>
    </message>
    <message>
        <source>Изм. компрессии </source>
        <translation>Compression test </translation>
    </message>
    <message>
        <source>Цилиндр %1: %2</source>
        <translation>Cylinder %1: %2</translation>
    </message>
</context>
<context>
    <name>TFLogHistory</name>
    <message>
        <source>История</source>
        <translation>History</translation>
    </message>
    <message>
        <source>&amp;Управление</source>
        <translation>&amp;Actions</translation>
    </message>
    <message>
        <source>Компрессия</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Давление</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>Измерения компрессии</source>
        <translation>Compression measurements</translation>
    </message>
    <message>
        <source>Время создания</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>Max №1</source>
        <translation>Cyl. 1</translation>
    </message>
    <message>
        <source>Max №2</source>
        <translation>Cyl. 2</translation>
    </message>
    <message>
        <source>Max №3</source>
        <translation>Cyl. 3</translation>
    </message>
    <message>
        <source>Max №4</source>
        <translation>Cyl. 4</translation>
    </message>
    <message>
        <source>Max №5</source>
        <translation>Cyl. 5</translation>
    </message>
    <message>
        <source>Max №6</source>
        <translation>Cyl. 6</translation>
    </message>
    <message>
        <source>Измерения давления</source>
        <translation>Pressure measurements</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>&amp;Отметить все</source>
        <translation>&amp;Select all</translation>
    </message>
    <message>
        <source>Отметить все поля списка</source>
        <translation>Tick every entry in the list</translation>
    </message>
    <message>
        <source>Снять все</source>
        <translation>Untick all</translation>
    </message>
    <message>
        <source>Удалить отмеченное</source>
        <translation>Delete ticked</translation>
    </message>
    <message>
        <source>Удалить отмеченное поля</source>
        <translation>Delete the ticked entries</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Открыть выделенное</source>
        <translation>Open the selected entry</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Удалить с диска?</source>
        <translation>Delete from disk?</translation>
    </message>
    <message>
        <source>Удаляются только папки внутри %1. Записи убраны из истории, а эти папки остались на диске:
%2</source>
        <translation>Only folders inside %1 are deleted. The entries were removed from the history; these folders stay on disk:
%2</translation>
    </message>
    <message>
        <source>Не удалось удалить с диска:
%1</source>
        <translation>Could not delete from disk:
%1</translation>
    </message>
    <message>
        <source>Папка измерения не найдена: %1</source>
        <translation>The measurement&apos;s folder was not found: %1</translation>
    </message>
    <message>
        <source>Экспорт в CSV</source>
        <translation>Export to CSV</translation>
    </message>
    <message>
        <source>Кривые цилиндров выделенного теста в один файл CSV</source>
        <translation>The selected test&apos;s cylinder curves in one CSV file</translation>
    </message>
</context>
<context>
    <name>TFLogSettings</name>
    <message>
        <source>Настройка и управление записи</source>
        <translation>The instrument&apos;s recording set-up</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Компрессия</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Новое измерение</source>
        <translation>New measurement</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Не удалось прочитать настройки записи из прибора.</source>
        <translation>The recording settings could not be read from the instrument.</translation>
    </message>
    <message>
        <source>При изменении режима, предыдущие результаты текущего измерения будут потеряны. Изменить режим?</source>
        <translation>Changing the mode loses the results of the current measurement. Change the mode?</translation>
    </message>
    <message>
        <source>Прибор не ответил, время записи не изменено.</source>
        <translation>The instrument did not answer; the recording time was not changed.</translation>
    </message>
    <message>
        <source>При изменении времени, предыдущие результаты текущего измерения будут потеряны. Изменить время?</source>
        <translation>Changing the time loses the results of the current measurement. Change the time?</translation>
    </message>
    <message>
        <source>Предыдущие результаты текущего измерения будут потеряны. Продолжить?</source>
        <translation>The results of the current measurement will be lost. Continue?</translation>
    </message>
    <message>
        <source>&amp;Уровень старта, бар</source>
        <translation>&amp;Start level, bar</translation>
    </message>
    <message>
        <source>Запись &amp;компрессии</source>
        <translation>Record &amp;compression</translation>
    </message>
    <message>
        <source>Запись &amp;давления</source>
        <translation>Record &amp;pressure</translation>
    </message>
    <message>
        <source>&amp;Номер цилиндра</source>
        <translation>Cylinder &amp;number</translation>
    </message>
    <message>
        <source>&amp;Время записи, с</source>
        <translation>Recording &amp;time, s</translation>
    </message>
</context>
<context>
    <name>TFPressureLog</name>
    <message>
        <source>Чтение лога давления</source>
        <translation>Reading the pressure log</translation>
    </message>
    <message>
        <source>Изм. давления </source>
        <translation>Pressure test </translation>
    </message>
</context>
<context>
    <name>TFReportPrew</name>
    <message>
        <source>Просмотр отчета</source>
        <translation>Report preview</translation>
    </message>
    <message>
        <source>Печать</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Увеличить</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Уменьшить</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Экспорт отчета в PDF</source>
        <translation>Export report to PDF</translation>
    </message>
    <message>
        <source>Текст не поместился в свое поле и обрезан: %1. Сократите его.</source>
        <translation>A text does not fit its box and is cut off: %1. Please shorten it.</translation>
    </message>
</context>
<context>
    <name>TFSesion</name>
    <message>
        <source>Введите название измерения...</source>
        <translation>Enter the measurement name…</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Название измерения</source>
        <translation>Measurement &amp;name</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Снимки графика давления</source>
        <translation>Chart picture folder</translation>
    </message>
    <message>
        <source>Путь к папке для хронения снимков графика давления</source>
        <translation>The folder where chart pictures are saved</translation>
    </message>
    <message>
        <source>Производитель датчиков давления</source>
        <translation>Sensor make</translation>
    </message>
    <message>
        <source>Название организации...</source>
        <translation>Company name…</translation>
    </message>
    <message>
        <source>Телефон...</source>
        <translation>Phone…</translation>
    </message>
    <message>
        <source>Адрес...</source>
        <translation>Address…</translation>
    </message>
    <message>
        <source>Email...</source>
        <translation>Email or website…</translation>
    </message>
    <message>
        <source>Логотип</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>   Перетянуть картинку сюда</source>
        <translation>   Drop a picture here</translation>
    </message>
    <message>
        <source>Фамилия...</source>
        <translation>Surname…</translation>
    </message>
    <message>
        <source>Имя...</source>
        <translation>First name…</translation>
    </message>
    <message>
        <source>Отчество...</source>
        <translation>Patronymic…</translation>
    </message>
    <message>
        <source>Путь для экспорта PDF</source>
        <translation>PDF export folder</translation>
    </message>
    <message>
        <source>Выберите путь к папке для экспорта в PDF</source>
        <translation>Choose the PDF export folder</translation>
    </message>
    <message>
        <source>Путь для хронения истории отчетов</source>
        <translation>Report history folder</translation>
    </message>
    <message>
        <source>Выберите путь для хронения истории очетов</source>
        <translation>Choose the report history folder</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>График давления</source>
        <translation>Pressure chart</translation>
    </message>
    <message>
        <source>Отчет</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Организация</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Исполнитель</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>Экспорт</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Выберите папку</source>
        <translation>Choose the chart picture folder</translation>
    </message>
    <message>
        <source>Выберите папку для экспорта PDF</source>
        <translation>Choose the PDF export folder</translation>
    </message>
    <message>
        <source>Выберите папку для хранения истории</source>
        <translation>Choose the report history folder</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не верный тип файла</source>
        <translation>Only JPEG pictures (.jpg) can be used</translation>
    </message>
    <message>
        <source>Изображение JPEG</source>
        <translation>JPEG image</translation>
    </message>
    <message>
        <source>Не удалось прочитать изображение</source>
        <translation>Cannot read the image</translation>
    </message>
    <message>
        <source>&amp;Длительность развертки, с</source>
        <translation>&amp;Sweep duration, s</translation>
    </message>
    <message>
        <source>&amp;Наименование</source>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <source>&amp;Телефон</source>
        <translation>&amp;Phone</translation>
    </message>
    <message>
        <source>&amp;Адрес</source>
        <translation>&amp;Address</translation>
    </message>
    <message>
        <source>&amp;Email или сайт</source>
        <translation>&amp;Email or website</translation>
    </message>
    <message>
        <source>&amp;Фамилия</source>
        <translation>&amp;Surname</translation>
    </message>
    <message>
        <source>&amp;Имя</source>
        <translation>&amp;First name</translation>
    </message>
    <message>
        <source>&amp;Отчество</source>
        <translation>&amp;Patronymic</translation>
    </message>
    <message>
        <source>картинка не кодируется в JPEG</source>
        <translation>the picture cannot be stored as JPEG</translation>
    </message>
    <message>
        <source>Не удалось сохранить логотип %1: %2</source>
        <translation>Could not save the logo %1: %2</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Текущее давление</source>
        <translation>Current pressure</translation>
    </message>
    <message>
        <source>Максимальное давление</source>
        <translation>Maximum pressure</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Сброс максимального давления</source>
        <translation>Reset the maximum</translation>
    </message>
    <message>
        <source>Масштабирование и прокрутка по вертикали</source>
        <translation>Zoom and scroll vertically</translation>
    </message>
    <message>
        <source>Масштабирование и прокрутка по горизонтали</source>
        <translation>Zoom and scroll horizontally</translation>
    </message>
    <message>
        <source>Перейти в начало файла</source>
        <translation>Go to the start of the file</translation>
    </message>
    <message>
        <source>Перемотать назад</source>
        <translation>Rewind</translation>
    </message>
    <message>
        <source>Перемотать вперёд</source>
        <translation>Fast forward</translation>
    </message>
    <message>
        <source>Перейти в конец файла</source>
        <translation>Go to the end of the file</translation>
    </message>
    <message>
        <source>Давление</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>Разряжение</source>
        <translation>Vacuum</translation>
    </message>
    <message>
        <source>Компрессия</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Запись лога давления</source>
        <translation>Record a pressure log</translation>
    </message>
    <message>
        <source>Пуск</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Пуск \ стоп графика</source>
        <translation>Start/stop the chart</translation>
    </message>
    <message>
        <source>Тест датчиков</source>
        <translation>Sensor test</translation>
    </message>
    <message>
        <source>Режим тестирования датчиков</source>
        <translation>Sensor test mode</translation>
    </message>
    <message>
        <source>Запись прибором</source>
        <translation>Instrument recording</translation>
    </message>
    <message>
        <source>Управление записью</source>
        <translation>Set up the instrument&apos;s recording</translation>
    </message>
    <message>
        <source>Загрузить из устройства данные</source>
        <translation>Copy the instrument&apos;s recordings</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Обновление ПО устройства...</source>
        <translation>Update the device firmware…</translation>
    </message>
    <message>
        <source>Обновление ПО компьютера...</source>
        <translation>Check for program updates…</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Program settings</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Тест памяти полный</source>
        <translation>Full memory test</translation>
    </message>
    <message>
        <source>Тест памяти короткий</source>
        <translation>Short memory test</translation>
    </message>
    <message>
        <source>Переход назад</source>
        <translation>Go back</translation>
    </message>
    <message>
        <source>Создание отчета</source>
        <translation>Create a report</translation>
    </message>
    <message>
        <source>История измерений</source>
        <translation>Measurement history</translation>
    </message>
    <message>
        <source>Сделать скриншот графика</source>
        <translation>Save a chart picture</translation>
    </message>
    <message>
        <source>Статус: </source>
        <translation>Status: </translation>
    </message>
    <message>
        <source>Версия ПО устройства:</source>
        <translation>Device firmware:</translation>
    </message>
    <message>
        <source>Версия ПО устройства: </source>
        <translation>Device firmware: </translation>
    </message>
    <message>
        <source>Устройство подключено</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>Устройство не подключено</source>
        <translation>Device not connected</translation>
    </message>
    <message>
        <source>Загрузчик</source>
        <translation>Boot loader</translation>
    </message>
    <message>
        <source>В программе нет ресурса образа прошивки UPD.</source>
        <translation>The firmware image resource UPD is missing from the program.</translation>
    </message>
    <message>
        <source>Не удалось прочитать ресурс образа прошивки UPD.</source>
        <translation>The firmware image resource UPD cannot be read.</translation>
    </message>
    <message>
        <source>В программе нет ресурса картинки-заглушки ImgDem.</source>
        <translation>The placeholder picture resource ImgDem is missing from the program.</translation>
    </message>
    <message>
        <source>&amp;Открыть *.bin</source>
        <translation>&amp;Open *.bin</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Экспорт в CSV…</source>
        <translation>Export to CSV…</translation>
    </message>
    <message>
        <source>Экспорт в CSV</source>
        <translation>Export to CSV</translation>
    </message>
    <message>
        <source>Название автомобиля</source>
        <translation>Car name</translation>
    </message>
    <message>
        <source>Автомобиль</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <source>Заключение</source>
        <translation>Conclusion</translation>
    </message>
    <message>
        <source>Исправен</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Не исправен</source>
        <translation>Faulty</translation>
    </message>
    <message>
        <source>Цилиндр 1</source>
        <translation>Cylinder 1</translation>
    </message>
    <message>
        <source>Цилиндр 2</source>
        <translation>Cylinder 2</translation>
    </message>
    <message>
        <source>Цилиндр 3</source>
        <translation>Cylinder 3</translation>
    </message>
    <message>
        <source>Цилиндр 4</source>
        <translation>Cylinder 4</translation>
    </message>
    <message>
        <source>Цилиндр 5</source>
        <translation>Cylinder 5</translation>
    </message>
    <message>
        <source>Цилиндр 6</source>
        <translation>Cylinder 6</translation>
    </message>
    <message>
        <source>Просмотр</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Просмотр отчета</source>
        <translation>Report preview</translation>
    </message>
    <message>
        <source>Печать</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Печать отчета</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Экспорт в PDF</source>
        <translation>Export to PDF</translation>
    </message>
    <message>
        <source>Экспорт отчета в PDF</source>
        <translation>Export report to PDF</translation>
    </message>
    <message>
        <source>Файлы отчета</source>
        <translation>Exported reports</translation>
    </message>
    <message>
        <source>PdfExport</source>
        <translation>PdfExport</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Текущая версия ПО устройства: </source>
        <translation>Current device firmware: </translation>
    </message>
    <message>
        <source>Доступна новая версия ПО  устройства </source>
        <translation>A new device firmware version is available: </translation>
    </message>
    <message>
        <source>Для продолжения работы с программой</source>
        <translation>To go on using the program,</translation>
    </message>
    <message>
        <source>обновите ПО устройства.</source>
        <translation>update the device firmware.</translation>
    </message>
    <message>
        <source>&amp;Меню</source>
        <translation>&amp;Menu</translation>
    </message>
    <message>
        <source>Приложить сравнение</source>
        <translation>Attach the cylinder comparison</translation>
    </message>
    <message>
        <source>Второй страницей отчёта — сравнение цилиндров: совмещённые кривые и доли от лучшего цилиндра</source>
        <translation>The cylinder comparison as the report&apos;s second page: the aligned curves and each cylinder&apos;s share of the best</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Устройство находится в режиме загрузчика, скорее всего потому, что обновление его ПО было прервано. Пока ПО устройства не обновлено, измерения невозможны.</source>
        <translation>The device is in its boot loader, most likely because a firmware update was interrupted. It cannot measure until its firmware is updated.</translation>
    </message>
    <message>
        <source>Открыть окно обновления ПО устройства?</source>
        <translation>Open the device firmware update window?</translation>
    </message>
    <message>
        <source>Файл справки не найден:</source>
        <translation>The manual was not found:</translation>
    </message>
    <message>
        <source>Изм. компрессии </source>
        <translation>Compression test </translation>
    </message>
    <message>
        <source>Тест сохранён в истории: %1</source>
        <translation>Test kept in the history: %1</translation>
    </message>
    <message>
        <source>На графике нет сохранённой кривой: экспортируется только кривая из файла, которая показана на графике.</source>
        <translation>There is no stored curve on the chart: only a curve opened from a file can be exported.</translation>
    </message>
    <message>
        <source>Версия обновления ПО: v.%1</source>
        <translation>Firmware in this program: %1</translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>Обновление ПО устройства</source>
        <translation>Device firmware update</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Обновление ПО Устройства</source>
        <translation>Device firmware update</translation>
    </message>
    <message>
        <source>Ожидание загрузчика устройства...</source>
        <translation>Waiting for the device boot loader…</translation>
    </message>
    <message>
        <source>Не отключайте устройство от USB!</source>
        <translation>Do not unplug the device!</translation>
    </message>
    <message>
        <source>Ожидание перезапуска устройства...</source>
        <translation>Waiting for the device to restart…</translation>
    </message>
    <message>
        <source>В программе нет образа прошивки устройства, или он повреждён.</source>
        <translation>The program&apos;s device firmware image is missing or damaged.</translation>
    </message>
    <message>
        <source>- Проверьте, подключен ли кабель USB, если нет, то подключите его  и повторите операцию заново.</source>
        <translation>- Check that the USB cable is plugged in; if not, plug it in and try again.</translation>
    </message>
    <message>
        <source>- Проверьте, включено ли устройство, если нет, то включите его и повторите операцию заново.</source>
        <translation>- Check that the device is switched on; if not, switch it on and try again.</translation>
    </message>
    <message>
        <source>Текущая версия ПО устройства: </source>
        <translation>Current device firmware: </translation>
    </message>
    <message>
        <source>Обновление ПО успешно выполнено</source>
        <translation>The firmware was updated</translation>
    </message>
    <message>
        <source>Устройство перезапустилось, но не сообщило версию ПО.</source>
        <translation>The device restarted but did not report its firmware version.</translation>
    </message>
    <message>
        <source>Устройство не перешло в режим загрузчика.</source>
        <translation>The device did not switch to its boot loader.</translation>
    </message>
    <message>
        <source>Ошибка обновления!</source>
        <translation>Update error!</translation>
    </message>
    <message>
        <source>Устройство не подключилось после обновления ПО.</source>
        <translation>The device did not reconnect after the firmware update.</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Обновление ПО не удалось: после обновления устройство сообщает версию ПО %1 вместо %2. Повторите обновление.</source>
        <translation>The firmware update failed: after the update the device reports version %1 instead of %2. Please update again.</translation>
    </message>
</context>
<context>
    <name>TForm6</name>
    <message>
        <source>Обновление программы компьютера</source>
        <translation>Program update</translation>
    </message>
    <message>
        <source>Обновление ПО Вардо ВХ-1</source>
        <translation>Vardo VX1 update</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Программа обновления не найдена или не запускается:</source>
        <translation>The updater is missing or does not start:</translation>
    </message>
    <message>
        <source>Текущая версия программы v.</source>
        <translation>Installed version: v</translation>
    </message>
    <message>
        <source>Версия обновления v.</source>
        <translation>New version: v</translation>
    </message>
    <message>
        <source>-------------------------------- Добавления -------------------------------------------</source>
        <translation>-------------------------------- What&apos;s new -------------------------------------------</translation>
    </message>
    <message>
        <source>Обновление содержит новое программное</source>
        <translation>The update brings new</translation>
    </message>
    <message>
        <source>обеспечение устройства.</source>
        <translation>device firmware.</translation>
    </message>
    <message>
        <source>Обновление содержит некоторые исправления</source>
        <translation>The update brings some fixes</translation>
    </message>
    <message>
        <source>и добавления.</source>
        <translation>and additions.</translation>
    </message>
    <message>
        <source>Обновление не работоспособно с предыдущими</source>
        <translation>The update does not work with earlier</translation>
    </message>
    <message>
        <source>версиями программного обеспечением устройства!</source>
        <translation>device firmware versions!</translation>
    </message>
    <message>
        <source>Для коректоной работы, после обновления программы</source>
        <translation>For the program to work properly after the update,</translation>
    </message>
    <message>
        <source>так же обновите ПО устройства.</source>
        <translation>update the device firmware too.</translation>
    </message>
    <message>
        <source>Обновление содержит глобальное изменение </source>
        <translation>The update brings a major change </translation>
    </message>
    <message>
        <source>программного обеспечения.</source>
        <translation>to the program.</translation>
    </message>
    <message>
        <source>Вы используете последнюю версию программы.</source>
        <translation>You are using the latest version of the program.</translation>
    </message>
    <message>
        <source>&amp;Не уведомлять об этой версии</source>
        <translation>&amp;Don&apos;t tell me about this version again</translation>
    </message>
</context>
<context>
    <name>TForm7</name>
    <message>
        <source>Системное окно</source>
        <translation>System window</translation>
    </message>
    <message>
        <source>Сгенерировать XML</source>
        <translation>Generate XML</translation>
    </message>
    <message>
        <source>Кодировка windows-1251 недоступна.</source>
        <translation>The windows-1251 encoding is not available.</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл %1.</source>
        <translation>Could not read the file %1.</translation>
    </message>
    <message>
        <source>Файл %1 повреждён и оставлен как есть: %2</source>
        <translation>The file %1 is damaged and was left as it is: %2</translation>
    </message>
    <message>
        <source>Файл %1 не является списком изменений и оставлен как есть.</source>
        <translation>The file %1 is not a change list and was left as it is.</translation>
    </message>
    <message>
        <source>Текст содержит знаки, которых нет в кодировке windows-1251.</source>
        <translation>The text contains characters that windows-1251 cannot hold.</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
    <message>
        <source>Файл %1 не был бы прочитан после записи и оставлен как есть.</source>
        <translation>The file %1 would not read back once written and was left as it is.</translation>
    </message>
</context>
<context>
    <name>TFormEngSetting</name>
    <message>
        <source>Тест памяти устройства</source>
        <translation>Device memory test</translation>
    </message>
    <message>
        <source>Оперрация:</source>
        <translation>Operation:</translation>
    </message>
    <message>
        <source>Ошибок:</source>
        <translation>Errors:</translation>
    </message>
    <message>
        <source>Все данные будут удалены! Продолжить?</source>
        <translation>All data will be erased! Continue?</translation>
    </message>
    <message>
        <source>Прибор не подключен.</source>
        <translation>The instrument is not connected.</translation>
    </message>
    <message>
        <source>Объем памяти: %1</source>
        <translation>Memory capacity: %1</translation>
    </message>
    <message>
        <source>Прибор отключен, ход теста неизвестен.</source>
        <translation>The instrument was disconnected; the state of the test is unknown.</translation>
    </message>
    <message>
        <source>Ошибок: %1</source>
        <translation>Errors: %1</translation>
    </message>
    <message>
        <source>Операция: %1</source>
        <translation>Operation: %1</translation>
    </message>
    <message>
        <source>Успешно</source>
        <translation>The memory test passed</translation>
    </message>
    <message>
        <source>Прибор не ответил, тест не запущен.</source>
        <translation>The instrument did not answer; the test was not started.</translation>
    </message>
</context>
<context>
    <name>TFrameSenserTest</name>
    <message>
        <source>Профили</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <source>Новый профиль</source>
        <translation>New profile</translation>
    </message>
    <message>
        <source>Сохранить профиль</source>
        <translation>Save the profile</translation>
    </message>
    <message>
        <source>Сохранить профиль как…</source>
        <translation>Save the profile as…</translation>
    </message>
    <message>
        <source>Добавить значение</source>
        <translation>Add a setpoint</translation>
    </message>
    <message>
        <source>Редактировать значение</source>
        <translation>Edit the setpoint</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Отчет</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Уставка</source>
        <translation>Setpoint</translation>
    </message>
    <message>
        <source>Измеренное</source>
        <translation>Measured</translation>
    </message>
    <message>
        <source>Информация для отчета</source>
        <translation>Report details</translation>
    </message>
    <message>
        <source>Введите номер датчика</source>
        <translation>Enter the sensor number</translation>
    </message>
    <message>
        <source>Клиент</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>Примечания...</source>
        <translation>Notes…</translation>
    </message>
    <message>
        <source>Профиль</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Датчик, бар</source>
        <translation>Sensor, bar</translation>
    </message>
    <message>
        <source>Производитель</source>
        <translation>Make</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Начать тест</source>
        <translation>Start the test</translation>
    </message>
    <message>
        <source>Текущее давление</source>
        <translation>Current pressure</translation>
    </message>
    <message>
        <source>СОХРАНИТЬ</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Удалить?</source>
        <translation>Delete?</translation>
    </message>
    <message>
        <source>Профиль_dd.mm.yy_hh:nn:ss</source>
        <translation>Profile_dd.mm.yy_hh:nn:ss</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Такое имя уже есть в базе! Задать имя заново?</source>
        <translation>A profile with this name already exists. Enter another name?</translation>
    </message>
    <message>
        <source>Удалить </source>
        <translation>Delete </translation>
    </message>
    <message>
        <source> пункт(ов)?</source>
        <translation> item(s)?</translation>
    </message>
    <message>
        <source>Установите давление на стенде: %1</source>
        <translation>Set the bench pressure to %1</translation>
    </message>
    <message>
        <source>Нет ни одного заданого значения для теста.</source>
        <translation>The test has no setpoints.</translation>
    </message>
    <message>
        <source>Строка %1: уставка «%2» и показание «%3» должны быть целыми числами.</source>
        <translation>Row %1: the setpoint &quot;%2&quot; and the reading &quot;%3&quot; must be whole numbers.</translation>
    </message>
    <message>
        <source>&amp;Допуск отклонения
давления, бар</source>
        <translation>Pressure deviation
&amp;tolerance, bar</translation>
    </message>
    <message>
        <source>№ д&amp;атчика</source>
        <translation>&amp;Sensor no.</translation>
    </message>
    <message>
        <source>&amp;Клиент</source>
        <translation>&amp;Customer</translation>
    </message>
    <message>
        <source>&amp;Примечания</source>
        <translation>&amp;Notes</translation>
    </message>
    <message>
        <source>Отклонение</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>Экспорт отчета в PDF</source>
        <translation>Export report to PDF</translation>
    </message>
    <message>
        <source>Профиль не сохранен: не выбран датчик. Подключите прибор и выберите датчик.</source>
        <translation>The profile was not saved: no sensor is selected. Connect the instrument and select a sensor.</translation>
    </message>
    <message>
        <source>Профиль не сохранен: название не может быть пустым.</source>
        <translation>The profile was not saved: the name cannot be empty.</translation>
    </message>
    <message>
        <source>Повторное измерение. Установите давление на стенде: %1</source>
        <translation>Taking the point again. Set the bench pressure to %1</translation>
    </message>
    <message>
        <source>Тест остановлен: список уставок изменен.</source>
        <translation>Test stopped: the setpoint list changed.</translation>
    </message>
    <message>
        <source>В допуске</source>
        <translation>Within tolerance</translation>
    </message>
    <message>
        <source>Вне допуска</source>
        <translation>Outside tolerance</translation>
    </message>
    <message>
        <source>Тест датчика</source>
        <translation>Sensor test</translation>
    </message>
</context>
<context>
    <name>TLogRead</name>
    <message>
        <source>Прибор не ответил на запрос о записи.</source>
        <translation>The instrument did not answer the request for its log.</translation>
    </message>
    <message>
        <source>Ошибка записи файла: %1</source>
        <translation>Could not write the file: %1</translation>
    </message>
    <message>
        <source>Прибор перестал отвечать во время чтения: получено %1 из %2 байт, неполная копия не сохранена.</source>
        <translation>The instrument stopped answering while being read: %1 of %2 bytes were received; the incomplete copy was not kept.</translation>
    </message>
</context>
<context>
    <name>TSensProfile</name>
    <message>
        <source>В базе нет таблицы Data.</source>
        <translation>The database has no Data table.</translation>
    </message>
    <message>
        <source>В таблице Data нет нужного столбца.</source>
        <translation>The Data table lacks a column it needs.</translation>
    </message>
    <message>
        <source>Файл не является базой данных SQLite.</source>
        <translation>The file is not an SQLite database.</translation>
    </message>
    <message>
        <source>Файл базы данных повреждён.</source>
        <translation>The database file is damaged.</translation>
    </message>
    <message>
        <source>Запись в файл запрещена.</source>
        <translation>The file is write-protected.</translation>
    </message>
    <message>
        <source>Файл занят другой программой.</source>
        <translation>The file is in use by another program.</translation>
    </message>
    <message>
        <source>Файл не удаётся открыть.</source>
        <translation>The file cannot be opened.</translation>
    </message>
    <message>
        <source>Нет места на диске.</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>Ошибка чтения или записи файла.</source>
        <translation>The file could not be read or written.</translation>
    </message>
    <message>
        <source>Не удалось создать папку базы профилей %1.</source>
        <translation>Cannot create the profile database folder %1.</translation>
    </message>
    <message>
        <source>Не удалось открыть базу профилей %1.</source>
        <translation>Cannot open the profile database %1.</translation>
    </message>
    <message>
        <source>Не удалось создать базу профилей %1.</source>
        <translation>Cannot create the profile database %1.</translation>
    </message>
    <message>
        <source>Не удалось сохранить профиль «%1» в базу профилей %2.</source>
        <translation>Cannot save the profile “%1” to the profile database %2.</translation>
    </message>
    <message>
        <source>Не удалось прочитать профиль «%1» из базы профилей %2.</source>
        <translation>Cannot read the profile “%1” from the profile database %2.</translation>
    </message>
    <message>
        <source>Не удалось прочитать список профилей из базы профилей %1.</source>
        <translation>Cannot read the profile list from the profile database %1.</translation>
    </message>
    <message>
        <source>Не удалось удалить профиль «%1» из базы профилей %2.</source>
        <translation>Cannot delete the profile “%1” from the profile database %2.</translation>
    </message>
    <message>
        <source>Профиль «%1» сохранён, но файл базы профилей %2 не удалось сжать.</source>
        <translation>The profile “%1” was saved, but the profile database %2 could not be compacted.</translation>
    </message>
</context>
<context>
    <name>TSplashScrin</name>
    <message>
        <source>Пожалуйста, подождите,
программа запускается</source>
        <translation>Please wait,
the program is starting</translation>
    </message>
</context>
<context>
    <name>TTestReport</name>
    <message>
        <source>Исполнитель</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>Клиент</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>Номер датчика</source>
        <translation>Sensor number</translation>
    </message>
    <message>
        <source>Отклонения показаний датчика</source>
        <translation>Sensor reading deviations</translation>
    </message>
    <message>
        <source>Результаты тестирования</source>
        <translation>Test results</translation>
    </message>
    <message>
        <source>Номер теста</source>
        <translation>Test number</translation>
    </message>
    <message>
        <source>Заданное</source>
        <translation>Setpoint</translation>
    </message>
    <message>
        <source>Фактическое значение</source>
        <translation>Actual value</translation>
    </message>
    <message>
        <source>Отклонение</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Отчет не подготовлен</source>
        <translation>The report has not been prepared</translation>
    </message>
    <message>
        <source>в допуске</source>
        <translation>within tolerance</translation>
    </message>
    <message>
        <source>вне допуска</source>
        <translation>outside tolerance</translation>
    </message>
    <message>
        <source>бар</source>
        <translation>bar</translation>
    </message>
    <message>
        <source>Оценка</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Допуск отклонения</source>
        <translation>Deviation tolerance</translation>
    </message>
    <message>
        <source>Страница [Page] из [Pages]</source>
        <translation>Page [Page] of [Pages]</translation>
    </message>
</context>
<context>
    <name>TestVerdict</name>
    <message>
        <source>Тест пройден: все точки в допуске</source>
        <translation>Passed: every point within tolerance</translation>
    </message>
    <message>
        <source>Тест не пройден: вне допуска %1 из %2 точек</source>
        <translation>Failed: %1 of %2 points outside tolerance</translation>
    </message>
    <message>
        <source>Тест не завершён: снято %1 из %2 точек</source>
        <translation>Not finished: %1 of %2 points taken</translation>
    </message>
</context>
<context>
    <name>Tfr</name>
    <message>
        <source>Макс:</source>
        <translation>Max:</translation>
    </message>
</context>
<context>
    <name>VardoApplication</name>
    <message>
        <source>Неизвестная ошибка</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>XmlFunction</name>
    <message>
        <source>Не удалось прочитать историю %1: %2</source>
        <translation>Cannot read the history %1: %2</translation>
    </message>
    <message>
        <source>История %1 повреждена и отложена как %2; список начат заново.</source>
        <translation>The history %1 is damaged and was set aside as %2; the list starts anew.</translation>
    </message>
    <message>
        <source>Не удалось записать историю %1: %2</source>
        <translation>Cannot write the history %1: %2</translation>
    </message>
    <message>
        <source>История %1 не была бы прочитана после записи и оставлена как есть.</source>
        <translation>The history %1 would not read back once written and was left as it is.</translation>
    </message>
</context>
</TS>
