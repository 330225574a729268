#pragma once

#include "core/values/CNamedValues.h"

#include <QString>

// Functions shared by the configuration program and the service program.
namespace modSharedFunctions {

// Describes the record that a log entry concerns, from the entry's values
// (looked up by name, letter case not counted; missing items count as 0):
//  1. "table_recordid" above 0: "Datensatz <id>" [" mit Schlüssel '<table_key>'"
//     when table_key is not empty] " von Tabelle '<table_name>'", then two
//     line ends (an empty line follows);
//  2. each of addressid, classid, communityid, groupid, semesterid, subjectid,
//     studentid above 0, in that order: "<name>: <value>" and a line end;
//  3. teacherid above 0: "teacherid: <value>  (ausgelöst durch diesen
//     Benutzer)" and a line end.
// Line ends are the platform's. No values (nullptr) give "".
QString Protokoll_AdditionalInfos(const CNamedValues* values);
inline QString Protokoll_AdditionalInfos(const CNamedValuesRef& values) {
    return Protokoll_AdditionalInfos(values.get());
}

}  // namespace modSharedFunctions
