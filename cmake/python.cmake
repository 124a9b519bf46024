# Finds what the Python module needs and sets PTX_PYTHON_BUILD: Debian's interpreter (the one
# whose NumPy, pytest and headers apt installs) unless Python3_EXECUTABLE says otherwise, its
# headers, NumPy and pybind11.
set(PTX_PYTHON_BUILD OFF)
if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
endif()
if(PTX_PYTHON STREQUAL "ON")
  find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module NumPy)
  find_package(pybind11 CONFIG REQUIRED)
  set(PTX_PYTHON_BUILD ON)
else()
  find_package(Python3 QUIET COMPONENTS Interpreter Development.Module NumPy)
  if(Python3_FOUND)
    find_package(pybind11 CONFIG QUIET)
  endif()
  if(Python3_FOUND AND pybind11_FOUND)
    set(PTX_PYTHON_BUILD ON)
  else()
    message(STATUS "Python headers, NumPy or pybind11 not found: the Python module is skipped "
                   "(scripts/setup.sh all installs them; -DPTX_PYTHON=ON requires them)")
  endif()
endif()
