<?php
// Loads the WordPress of this test run from the command line. The run's settings come from the
// environment that tests/wordpress/wordpress.sh sets: ZVR_WP_CONFIG names Debian's per-site config
// file, ZVR_WP_ORIGIN is the site's loopback origin.

$zvr_config = getenv('ZVR_WP_CONFIG');
$zvr_origin = getenv('ZVR_WP_ORIGIN');
if (!$zvr_config || !$zvr_origin) {
    fwrite(STDERR, "ZVR_WP_CONFIG and ZVR_WP_ORIGIN must be set\n");
    exit(2);
}
// Debian's wp-config.php picks the per-site file from these, as Apache's SetEnv does for requests.
$_SERVER['WORDPRESS_CONFIG'] = $zvr_config;
$_SERVER['HTTP_HOST'] = parse_url($zvr_origin, PHP_URL_HOST) . ':' . parse_url($zvr_origin, PHP_URL_PORT);
$_SERVER['SERVER_NAME'] = parse_url($zvr_origin, PHP_URL_HOST);
$_SERVER['REQUEST_URI'] = '/';
$_SERVER['REQUEST_METHOD'] = 'GET';

function zvr_fail($message) {
    fwrite(STDERR, $message . "\n");
    exit(1);
}
