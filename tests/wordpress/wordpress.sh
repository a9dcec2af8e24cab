#!/usr/bin/env bash
# A real WordPress for the tests, from Debian's packages, on loopback and without system services:
# MariaDB from a private data folder on a Unix socket only, Apache from a private configuration on a
# free 127.0.0.1 port, installed and seeded by the PHP scripts beside this file.
#
#   tests/wordpress/wordpress.sh start DIR   starts it; DIR/env then holds ZVR_WORDPRESS_ORIGIN and
#                                            ZVR_WORDPRESS_SEEDED (the identifiers of the fixtures)
#   tests/wordpress/wordpress.sh stop DIR    stops what start started (by pid) and removes DIR
#
# Run as root, the servers and the PHP scripts run as www-data, which may not be able to read the
# checkout (a clone under a private home folder): the scripts and fixtures they read are copied into
# DIR first. A failed start prints the end of the logs that say why, stops what it had started and
# exits non-zero. The packages come from scripts/setup.sh.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cmd="${1:-}"
dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

run_as=()
owner="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  owner=www-data
  run_as=(setpriv --reuid=www-data --regid=www-data --clear-groups --)
fi

# Ends the processes named by pid files: TERM to all at once, then KILL what still runs after 10 s.
stop_pid_files() {
  local pids=() file pid
  for file in "$@"; do
    [ -s "$file" ] && pids+=("$(cat "$file")")
  done
  [ ${#pids[@]} -gt 0 ] || return 0
  kill -TERM "${pids[@]}" 2>/dev/null || true
  for _ in $(seq 100); do
    local alive=0
    for pid in "${pids[@]}"; do
      kill -0 "$pid" 2>/dev/null && alive=1
    done
    [ $alive -eq 1 ] || return 0
    sleep 0.1
  done
  for pid in "${pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
  done
}

stop() {
  [ -d "$dir" ] || return 0
  stop_pid_files "$dir/apache2.pid" "$dir/mariadb.pid"
  if [ -s "$dir/config-name" ]; then
    rm -f "/etc/wordpress/config-$(cat "$dir/config-name").php"
  fi
  rm -rf "$dir"
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi
[ "$cmd" = start ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ ! -e "$dir" ] || { echo "$dir already exists" >&2; exit 2; }

for tool in mariadbd mariadb-install-db apache2 php; do
  command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin"
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
[ -f /usr/share/wordpress/wp-load.php ] || { echo "missing the wordpress package: run scripts/setup.sh" >&2; exit 1; }

# On failure the logs go to standard error before DIR goes: the caller may keep only that.
failed() {
  local log
  echo "WordPress did not start (in $dir); the end of its logs:" >&2
  for log in "$dir"/*.log; do
    [ -s "$log" ] || continue
    echo "--- $(basename "$log")" >&2
    tail -n 20 "$log" >&2
  done
  stop
}
trap 'status=$?; if [ $status -ne 0 ]; then failed; fi' EXIT

mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
mkdir -p "$dir/db" "$dir/wp-content/uploads" "$dir/run" "$dir/scripts"
cp "$here"/bootstrap.php "$here"/install.php "$here"/seed.php "$here"/tool.php "$here"/fixtures.json "$dir/scripts/"
mkdir -p "$dir/wp-content/mu-plugins"
cp "$here"/faults.php "$dir/wp-content/mu-plugins/"
ln -s /usr/share/wordpress/wp-content/themes "$dir/wp-content/themes"
ln -s /usr/share/wordpress/wp-content/plugins "$dir/wp-content/plugins"
chown -R "$owner" "$dir"

# ---- MariaDB: private data folder, Unix socket only, tuned for throw-away data
socket="$dir/run/mariadb.sock"
"${run_as[@]}" mariadb-install-db --no-defaults --datadir="$dir/db" --auth-root-authentication-method=normal \
  --skip-test-db --skip-name-resolve >"$dir/mariadb-install.log" 2>&1
"${run_as[@]}" mariadbd --no-defaults --datadir="$dir/db" --socket="$socket" --pid-file="$dir/mariadb.pid" \
  --skip-networking --skip-grant-tables --log-error="$dir/mariadb.log" --innodb-buffer-pool-size=32M \
  --innodb-log-file-size=16M --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --innodb-fast-shutdown=2 --skip-log-bin \
  --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci >/dev/null 2>&1 &
for _ in $(seq 300); do
  [ -S "$socket" ] && mariadb --no-defaults --socket="$socket" -uroot -e 'SELECT 1' >/dev/null 2>&1 && break
  sleep 0.1
done
mariadb --no-defaults --socket="$socket" -uroot -e 'CREATE DATABASE wordpress CHARACTER SET utf8mb4'

# ---- WordPress: Debian's per-site configuration file, pointing at the private folder
port="$(php -r '$s = stream_socket_server("tcp://127.0.0.1:0"); $n = stream_socket_get_name($s, false); echo substr($n, strrpos($n, ":") + 1);')"
origin="http://127.0.0.1:$port"
name="zvr-tests-$port-$$"
echo "$name" >"$dir/config-name"
salt() { php -r 'echo bin2hex(random_bytes(32));'; }
cat >"/etc/wordpress/config-$name.php" <<EOF
<?php
define('DB_NAME', 'wordpress');
define('DB_USER', 'root');
define('DB_PASSWORD', '');
define('DB_HOST', 'localhost:$socket');
define('WP_HOME', '$origin');
define('WP_SITEURL', '$origin');
define('WP_CONTENT_DIR', '$dir/wp-content');
define('WP_CONTENT_URL', '$origin/wp-content');
define('AUTH_KEY', '$(salt)');
define('SECURE_AUTH_KEY', '$(salt)');
define('LOGGED_IN_KEY', '$(salt)');
define('NONCE_KEY', '$(salt)');
define('AUTH_SALT', '$(salt)');
define('SECURE_AUTH_SALT', '$(salt)');
define('LOGGED_IN_SALT', '$(salt)');
define('NONCE_SALT', '$(salt)');
define('DISABLE_WP_CRON', true);
define('AUTOMATIC_UPDATER_DISABLED', true);
define('WP_HTTP_BLOCK_EXTERNAL', true);
define('FS_METHOD', 'direct');
define('WP_DEBUG', false);
EOF
chmod 644 "/etc/wordpress/config-$name.php"

export ZVR_WP_CONFIG="$name" ZVR_WP_ORIGIN="$origin"
"${run_as[@]}" env ZVR_WP_CONFIG="$name" ZVR_WP_ORIGIN="$origin" php "$dir/scripts/install.php" >"$dir/install.log" 2>&1
"${run_as[@]}" env ZVR_WP_CONFIG="$name" ZVR_WP_ORIGIN="$origin" php "$dir/scripts/seed.php" "$dir/seeded.json" \
  >"$dir/seed.log" 2>&1

# ---- Apache: private configuration, prefork with PHP, pretty permalinks without .htaccess
modules=/usr/lib/apache2/modules
php_module="$(ls "$modules"/libphp*.so | head -n 1)"
cat >"$dir/apache2.conf" <<EOF
ServerRoot /etc/apache2
ServerName 127.0.0.1
Listen 127.0.0.1:$port
PidFile $dir/apache2.pid
DefaultRuntimeDir $dir/run
Mutex file:$dir/run default
ErrorLog $dir/apache2-error.log
LogLevel warn
LoadModule mpm_prefork_module $modules/mod_mpm_prefork.so
LoadModule authz_core_module $modules/mod_authz_core.so
LoadModule dir_module $modules/mod_dir.so
LoadModule mime_module $modules/mod_mime.so
LoadModule env_module $modules/mod_env.so
LoadModule alias_module $modules/mod_alias.so
LoadModule rewrite_module $modules/mod_rewrite.so
LoadModule php_module $php_module
StartServers 4
MinSpareServers 4
MaxSpareServers 16
MaxRequestWorkers 48
TypesConfig /etc/mime.types
DirectoryIndex index.php
SetEnv WORDPRESS_CONFIG $name
<FilesMatch "\.php$">
  SetHandler application/x-httpd-php
</FilesMatch>
<Directory />
  AllowOverride None
  Require all denied
</Directory>
Alias /wp-content $dir/wp-content
<Directory $dir/wp-content>
  Options FollowSymLinks
  Require all granted
</Directory>
<Directory /usr/share/wordpress/wp-content>
  Require all granted
</Directory>
DocumentRoot /usr/share/wordpress
<Directory /usr/share/wordpress>
  Options FollowSymLinks
  Require all granted
  RewriteEngine On
  RewriteBase /
  RewriteRule ^index\.php$ - [L]
  RewriteCond %{REQUEST_FILENAME} !-f
  RewriteCond %{REQUEST_FILENAME} !-d
  RewriteRule . /index.php [L]
</Directory>
EOF
"${run_as[@]}" apache2 -f "$dir/apache2.conf" -k start >"$dir/apache2-start.log" 2>&1
for _ in $(seq 300); do
  [ -s "$dir/apache2.pid" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
(exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "Apache does not answer on $port" >&2; exit 1; }

# The tests' way to tool.php: the same user and settings as the scripts above.
{
  echo '#!/bin/sh'
  printf 'exec %s env ZVR_WP_CONFIG=%q ZVR_WP_ORIGIN=%q php %q "$@"\n' "${run_as[*]}" "$name" "$origin" \
    "$dir/scripts/tool.php"
} >"$dir/tool.sh"
chmod 755 "$dir/tool.sh"

cat >"$dir/env" <<EOF
ZVR_WORDPRESS_ORIGIN=$origin
ZVR_WORDPRESS_SEEDED=$dir/seeded.json
ZVR_WORDPRESS_TOOL=$dir/tool.sh
EOF
echo "$origin"
