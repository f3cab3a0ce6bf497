# Writes the demo plant's table definitions (the DROP and CREATE statements of demo/plant.sql, which
# come before its first INSERT) into a C++ source, so that the generator and the demo share one schema.
#   cmake -DINPUT=demo/plant.sql -DOUTPUT=PlantSchema.cpp -P EmbedSchema.cmake
file(READ "${INPUT}" text)
string(FIND "${text}" "DROP TABLE" first)
string(FIND "${text}" "INSERT INTO" end)
if(first EQUAL -1 OR end EQUAL -1 OR end LESS first)
  message(FATAL_ERROR "${INPUT}: no DROP TABLE ... CREATE TABLE block before the first INSERT")
endif()
math(EXPR length "${end} - ${first}")
string(SUBSTRING "${text}" ${first} ${length} schema)
# The comment that heads the first INSERT belongs to the data.
string(REGEX REPLACE "\n--[^\n]*\n*$" "\n" schema "${schema}")
string(FIND "${schema}" ")plantschema\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT}: the schema holds the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by EmbedSchema.cmake; do not edit.\n"
  "#include \"PlantSchema.h\"\n\n"
  "namespace plantgen\n{\n\n"
  "const char* const kPlantSchema = R\"plantschema(${schema})plantschema\";\n\n"
  "} // namespace plantgen\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
