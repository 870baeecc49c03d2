# Writes OUTPUT, the source of ProgramModule::builtRecords(): the size and
# SHA-256 of every module named in NAMES (comma-separated), as the build made
# it in FOLDER. The program loads only a module whose file matches them. The
# file is rewritten only when a module changed, so an unchanged module costs
# no recompile of the data library.
#   cmake -DNAMES=a,b -DFOLDER=dir -DOUTPUT=file -P ModuleRecords.cmake
string(REPLACE "," ";" _names "${NAMES}")
set(ZELMO_MODULE_ROWS "")
foreach(_name ${_names})
  set(_file "${FOLDER}/libzelmo_${_name}.so")
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "module ${_file} was not built")
  endif()
  file(SIZE "${_file}" _size)
  file(SHA256 "${_file}" _hash)
  string(APPEND ZELMO_MODULE_ROWS
    "        { QByteArrayLiteral(\"${_name}\"), Q_INT64_C(${_size}), QByteArrayLiteral(\"${_hash}\") },\n")
endforeach()
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [=[
// Written by the build (src/ModuleRecords.cmake) from the modules it made beside the program.

#include "db/ProgramModule.h"

QList<ProgramModule::Record> ProgramModule::builtRecords()
{
    return {
@ZELMO_MODULE_ROWS@    };
}
]=])
