#pragma once
// Event ids and error codes that forms compare against.

namespace quen {

inline constexpr int UserAction = 2048;
inline constexpr int UserError = 4096;

// Data actions sent to and by table frames.
inline constexpr int DataArriveRecord = 1;
inline constexpr int DataBeginEdit = 2;
inline constexpr int DataEndEdit = 3;
inline constexpr int DataDeleteRecord = 4;
inline constexpr int DataCancelRecord = 5;
inline constexpr int DataPostRecord = 6;
inline constexpr int DataNextRecord = 7;
inline constexpr int DataPriorRecord = 8;
inline constexpr int DataInsertRecord = 9;

// Error codes of data errors.
inline constexpr int peKeyViol = 9729;
inline constexpr int peNotInEditMode = 9730;
inline constexpr int peFieldValidation = 9731;
inline constexpr int peRecordChanged = 9732;  // deleted or changed elsewhere since it was read
inline constexpr int peRecordLocked = 9733;   // another desktop is editing the record
// The store that keeps the table failed: what a person typed stays unposted.
inline constexpr int peDiskFull = 9734;           // the disk that holds the table is full
inline constexpr int peServerUnreachable = 9735;  // the database server is gone or unreachable
inline constexpr int peTableReadOnly = 9736;      // the table's folder may only be read
inline constexpr int peStoreFailed = 9737;        // any other fault of the store

// Whether the error code says that the store that keeps a table failed.
constexpr bool isStoreFault(int code) {
    return code >= peDiskFull && code <= peStoreFailed;
}

}  // namespace quen
