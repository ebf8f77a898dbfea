# Package file of an installed dubla: the targets dubla::headers (the header
# library with its floating-point flags and the C maths library) and
# dubla::dubla (the same plus libdubla, the six text and byte functions).
include("${CMAKE_CURRENT_LIST_DIR}/dublaTargets.cmake")
