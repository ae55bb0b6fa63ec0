// The recordset XML format: what Recordset::Save writes and Recordset::Open reads back.
// Internal to the data folder.
//
// Layout (the host recordset library's persisted form):
//   <xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
//        xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
//   <s:Schema id='RowsetSchema'>
//     <s:ElementType name='row' content='eltOnly' rs:updatable='true'>
//       <s:AttributeType name='ID' rs:number='1' rs:nullable='true' rs:writeunknown='true'>
//         <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>
//       </s:AttributeType>
//       ...
//       <s:extends type='rs:rowbase'/>
//     </s:ElementType>
//   </s:Schema>
//   <rs:data>
//     <z:row ID='1' Name='O&apos;Brien &lt;&amp;&gt;'/>
//     <rs:insert><z:row .../></rs:insert>                      rows added, not yet written
//     <rs:update><rs:original><z:row .../></rs:original><z:row .../></rs:update>   changed rows
//       (the second row holds the changed fields only; rs:forcenull='a b' names those now Null)
//     <rs:delete><z:row .../></rs:delete>                      rows deleted, not yet written
//   </rs:data>
//   </xml>
//
// One attribute per non-Null value (a Null value has no attribute; an empty text is ''). The
// dt:type of each column (with rs:dbtype where one dt:type serves several field types, and
// rs:long / rs:fixedlength for the long and fixed variants) brings the field type back. Column
// names that are not XML names are written as c1, c2, ... with the real name in rs:name. Values:
// numbers in invariant form with enough digits to read back exactly, dates as
// yyyy-mm-ddThh:nn:ss (date-only and time-only types without the other half), Booleans as
// True/False, binary as hexadecimal, text escaped (&lt; &amp; &apos; &quot; &gt; and control
// characters as character references, so line breaks survive attribute normalisation).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>

#include <corvana/data/recordset/recordset_table.h>

namespace corvana::recordset_detail {

// Writes the rows (row numbers of `table`) with their pending state; pending deletions are taken
// from the whole table.
void WriteRecordsetXml(std::ostream& out, const Table& table, std::span<const uint32_t> rows);

// Reads a saved recordset; 3003 (with the reason) when the text is not one.
std::shared_ptr<Table> ReadRecordsetXml(std::istream& in);

}  // namespace corvana::recordset_detail
