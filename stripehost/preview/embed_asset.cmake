# Writes the bytes of INPUT into OUTPUT as a C++ PageAsset named NAME, so
# the page ships inside the program with nothing to install beside it.
#   cmake -DINPUT=page.js -DOUTPUT=page_js.cpp -DNAME=kPageScript -P embed_asset.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "((,[^,]*){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "#include <stripehost/preview/page_assets.h>\n\nnamespace {\nconst char kBytes[] = {\n${bytes}'\\0'};\n}\n\n"
  "const PageAsset ${NAME} = {kBytes, ${size}};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
