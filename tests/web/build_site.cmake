# cmake -DSOURCE=... -DBINARY=... -DDATA=... -DICONS=... -DEMCMAKE=... -P build_site.cmake
# Configures and builds the web site as the web preset does, with warnings as errors.
set(ENV{NODE_PATH} /usr/share/nodejs)
execute_process(
  COMMAND ${EMCMAKE} ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
          -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DPENGORM_WEB_DATA_DIR=${DATA} -DPENGORM_WEB_ICON_DIR=${ICONS}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j 4 COMMAND_ERROR_IS_FATAL ANY)
